#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

// One of this program's own helpers (the speech program, the metafile drawer, the converter), held
// together with every process it starts. The program runs below a keeper: a small forked copy of
// this process that is a child subreaper (prctl(PR_SET_CHILD_SUBREAPER)), so each process the
// program starts stays below the keeper, also one that leaves its session or whose parent has
// ended. The program leads a process group of its own. When the program ends, when it is ended
// here, and when this program ends in any way (the keeper gets SIGTERM when its parent dies), the
// keeper kills the program's group and every process left below it, waits for them, and only then
// exits. So nothing the program started outlives its run, and this program itself never adopts a
// stray process. The programs the user works in are never run so: see ApartProcess.
class ContainedProcess
{
public:
    enum class State {
        NotStarted, // start() was not called or failed
        Running,
        Exited,     // the program ended by itself: exitCode()
        Crashed,    // the program ended on a signal
        ExecFailed, // the program could not be run
        Ended,      // ended here, by end() or by wait()
        Stalled     // ended by its keeper: it slept past Options::stallMilliseconds
    };

    ContainedProcess() = default;
    ~ContainedProcess(); // ends a run that still goes
    ContainedProcess(const ContainedProcess &) = delete;
    ContainedProcess &operator=(const ContainedProcess &) = delete;

    // What a run is given and gives back beyond its arguments.
    struct Options
    {
        QByteArray input;      // its standard input; /dev/null when empty
        qint64 maxOutput = -1; // from 0: its standard output is kept, up to this many bytes
        int cpuSeconds = 0;    // from 1: the processor time after which the program is killed
        // From 1: the time the program and every process it started may all sleep, together
        // (waiting on something else than a processor or a disk: StallWatch), after which the run
        // is ended, however busy the machine.
        int stallMilliseconds = 0;
        // The output kept in a file in memory rather than read through a pipe as it comes: the
        // program never waits for this process to read it, and it is read once, in place
        // (outputSize(), outputAt()), with no copy made on the way. A write past maxOutput fails.
        bool outputInMemory = false;
    };

    // Starts program (a path) with its arguments (each one argument, never through a shell) in
    // workingFolder, reading from and writing to /dev/null unless options say otherwise. The
    // program ends when the keeper does, also when the keeper is killed. False when no process
    // could be made. The system tells the keeper of its parent's end when the thread that started
    // it ends: start and wait on a thread that outlives the run.
    bool start(const QString &program, const QStringList &arguments, const QString &workingFolder,
               const Options &options);
    bool start(const QString &program, const QStringList &arguments, const QString &workingFolder);

    // Runs the event loop until the program ends: true. When the deadline passes, when stop()
    // (asked every 50 ms) says so, when its output passes its bound, or when the application
    // quits, it ends the run first: false.
    bool wait(QDeadlineTimer deadline, const std::function<bool()> &stop = {});
    // The same without an event loop, blocking the calling thread: for worker threads, never the
    // window's.
    bool waitHere(QDeadlineTimer deadline);

    // What the program wrote to its standard output (Options::maxOutput): all of it once a wait
    // returned true. Empty when it is kept in memory.
    const QByteArray &output() const { return m_output; }
    // The output kept in memory: how many bytes the program wrote, and a read of size of them
    // from at into the memory given, false when they are not all there.
    qint64 outputSize() const;
    bool outputAt(qint64 at, void *into, qint64 size) const;

    // Ends the program and everything it started; returns once they are all gone.
    void end();

    // The close: every run being waited for now ends at once, on the thread that waits for it, and
    // its wait returns false. Runs started later are not touched. Safe from any thread.
    static void endEveryWait();
    // The end of the application (a post routine calls it): every wait ends as above, and no run
    // starts any more, so that no worker waits for a helper while the application goes.
    static void endForGood();

    State state();
    int exitCode() const { return m_exitCode; }
    // The signal that ended a program that Crashed; 0 otherwise.
    int exitSignal() const { return m_exitSignal; }
    // The keeper's process id while it runs; 0 otherwise.
    qint64 keeperId() const { return m_keeper; }

private:
    // Takes the keeper's report once it has exited; false while it runs.
    bool reap(bool block);
    // Reads what the output holds now; false when that passes its bound.
    bool readOutput();
    void closeOutput();
    // Whether endEveryWait() asked this run to end.
    bool endAsked() const;
    void dropWake();

    pid_t m_keeper = 0;
    int m_reportFd = -1;
    int m_outputFd = -1;
    int m_memoryFd = -1; // the output kept in memory
    int m_wakeFd = -1;   // readable once endEveryWait() asked the run to end
    qint64 m_maxOutput = -1;
    QByteArray m_output;
    State m_state = State::NotStarted;
    int m_exitCode = -1;
    int m_exitSignal = 0;
};
