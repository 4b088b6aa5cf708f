#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// Keeps the write-ahead log of the open database short without ever making a write wait for it.
//
// A checkpoint copies the logged pages into the database file and syncs both files. The engine
// runs one inside whichever commit finds the log long, and that commit (an answer, say) then takes
// a hundred times its usual time. Here the main connection never checkpoints: a worker thread does
// it on a connection of its own while the writes go on. One thing remains that only a writer can
// do: starting the log over from its beginning, which syncs the log's header in the first commit
// after it. So that no ordinary commit does that by chance, a reader on a third connection holds
// the log while the worker copies, and the restart is made from the event loop, between two writes,
// by a write of its own.
//
// Every commit stays as durable as before: a commit is in the log when it returns, and a process
// killed at any moment (also during a checkpoint) leaves the database with every commit before.
class WalCheckpointer : public QObject
{
    Q_OBJECT
public:
    // main: the program's connection; file: its database file. Lives on the main thread.
    WalCheckpointer(sqlite3 *main, const QString &file, QObject *parent = nullptr);
    ~WalCheckpointer() override;

    // Installed as the main connection's log hook: takes the place of the engine's own checkpoints.
    static int walHook(void *checkpointer, sqlite3 *db, const char *name, int logPages);

    // The program was idle for a moment: what the log holds is copied and the log started over.
    void idle();

    // Pages in the log after which the worker copies them; a test may lower it.
    static inline int CheckpointPages = 1000;
    // Log length at which the log is started over even while writes keep coming.
    static int restartPages() { return 4 * CheckpointPages; }

    // For tests: how many times the log was started over, and the rounds that copied.
    int restarts() const { return m_restarts; }
    int rounds() const { return m_rounds; }

private:
    void committed(int logPages);
    void startRound();
    void roundDone(int rc, int logPages, int copiedPages);
    void finishRound();
    bool pin();
    void unpin();
    void restartLog();
    void work();

    sqlite3 *m_main = nullptr;
    QString m_file;
    sqlite3 *m_pin = nullptr;
    bool m_pinned = false;
    bool m_running = false; // a round is with the worker or waits to be finished
    int m_logPages = 0;     // the log's length after the last commit
    int m_copiedPages = 0;  // of which the last round copied into the file
    quint64 m_commits = 0;
    quint64 m_commitsAtRound = 0;
    int m_restarts = 0;
    int m_rounds = 0;
    QTimer m_retry; // finishes a round that ended while a transaction was open

    // The worker and what it shares with the main thread.
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stop = false;
};
