#include "walcheckpointer.h"

#include "database.h"

#include <QMetaObject>

#include <sqlite3.h>

WalCheckpointer::WalCheckpointer(sqlite3 *main, const QString &file, QObject *parent)
    : QObject(parent), m_main(main), m_file(file)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(50);
    connect(&m_retry, &QTimer::timeout, this, &WalCheckpointer::finishRound);
    sqlite3_wal_hook(m_main, &WalCheckpointer::walHook, this);
}

WalCheckpointer::~WalCheckpointer()
{
    sqlite3_wal_hook(m_main, nullptr, nullptr);
    if (m_thread.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    unpin();
    sqlite3_close_v2(m_pin);
}

int WalCheckpointer::walHook(void *checkpointer, sqlite3 *, const char *name, int logPages)
{
    if (qstrcmp(name, "main") == 0)
        static_cast<WalCheckpointer *>(checkpointer)->committed(logPages);
    return SQLITE_OK;
}

void WalCheckpointer::committed(int logPages)
{
    ++m_commits;
    if (logPages < m_logPages)
        m_copiedPages = 0; // started over
    m_logPages = logPages;
    if (!m_running && m_logPages - m_copiedPages >= CheckpointPages)
        startRound();
}

void WalCheckpointer::idle()
{
    if (!m_running && m_logPages > 1)
        startRound();
}

bool WalCheckpointer::pin()
{
    if (m_pinned)
        return true;
    if (!m_pin &&
        sqlite3_open_v2(m_file.toUtf8().constData(), &m_pin, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(m_pin);
        m_pin = nullptr;
        return false;
    }
    // A read transaction that has read the log holds it: the log cannot start over under it.
    m_pinned = sqlite3_exec(m_pin, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
               SQLITE_OK;
    if (!m_pinned)
        sqlite3_exec(m_pin, "ROLLBACK", nullptr, nullptr, nullptr);
    return m_pinned;
}

void WalCheckpointer::unpin()
{
    if (m_pinned)
        sqlite3_exec(m_pin, "ROLLBACK", nullptr, nullptr, nullptr);
    m_pinned = false;
}

void WalCheckpointer::startRound()
{
    if (!pin())
        return; // without the hold, copying could let the next commit start the log over
    m_running = true;
    m_commitsAtRound = m_commits;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { work(); });
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_one();
}

void WalCheckpointer::work()
{
    sqlite3 *db = nullptr;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_requested || m_stop; });
            if (m_stop)
                break;
            m_requested = false;
        }
        int rc = SQLITE_OK;
        if (!db) {
            // A first read opens the log; until then the connection has none to copy from.
            rc = sqlite3_open_v2(m_file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_close_v2(db);
                db = nullptr;
            }
        }
        int log = 0, copied = 0;
        // Passive: copies what it can and never waits for a reader or a writer.
        if (rc == SQLITE_OK)
            rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
        QMetaObject::invokeMethod(
            this, [this, rc, log, copied] { roundDone(rc, log, copied); }, Qt::QueuedConnection);
    }
    sqlite3_close_v2(db);
}

void WalCheckpointer::roundDone(int rc, int logPages, int copiedPages)
{
    if (rc != SQLITE_OK || logPages < 0) {
        m_running = false;
        unpin();
        return;
    }
    ++m_rounds;
    m_copiedPages = copiedPages;
    finishRound();
}

void WalCheckpointer::finishRound()
{
    if (Database::inTransaction()) {
        m_retry.start(); // the restart is a write of its own
        return;
    }
    unpin();
    m_running = false;
    const bool quiet = m_commits == m_commitsAtRound;
    if (quiet && m_copiedPages >= m_logPages) {
        restartLog();
    } else if (m_logPages >= restartPages()) {
        // Writes keep coming: the few pages they added since are copied here, between two writes.
        int log = 0, copied = 0;
        if (sqlite3_wal_checkpoint_v2(m_main, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) ==
                SQLITE_OK &&
            copied >= log)
            restartLog();
    }
}

void WalCheckpointer::restartLog()
{
    // Any write starts a log that is copied whole over from its beginning; this one rewrites the
    // database header's user version with the value it has.
    sqlite3_stmt *read = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(m_main, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW)
        version = sqlite3_column_int(read, 0);
    sqlite3_finalize(read);
    const QByteArray sql = "BEGIN IMMEDIATE; PRAGMA user_version=" + QByteArray::number(version) + "; COMMIT";
    if (sqlite3_exec(m_main, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        ++m_restarts;
        m_copiedPages = 0;
    } else if (sqlite3_get_autocommit(m_main) == 0) {
        sqlite3_exec(m_main, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}
