#include "containedprocess.h"

#include "forkedchild.h"
#include "stallwatch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

extern char **environ;

namespace {
// The wake files of the runs that may be waited for; a write to one ends its wait. Written and
// closed under the lock, so that a write never reaches a file number given to another file.
struct Waits
{
    QMutex lock;
    std::vector<int> wakes;
    bool forGood = false;
};

// Never destroyed: a run held by a static object of another file may end after this file's statics.
Waits &waits()
{
    static Waits *const w = new Waits;
    return *w;
}

void wakeEveryWait()
{
    const quint64 one = 1;
    for (int fd : waits().wakes)
        [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

// What the keeper tells this process just before it exits.
struct Report
{
    int kind = 0;
    int value = 0; // the program's wait status, or the errno of a failed start
};
enum ReportKind { ProgramExited = 1, ProgramNotRun = 2, RunEnded = 3, RunStalled = 4 };

// Everything the keeper needs, made before the fork: after it, the keeper (a copy of a threaded
// process) makes only calls that are safe there, so it never allocates or takes a lock.
struct Launch
{
    QByteArray program;
    QList<QByteArray> arguments;
    std::vector<char *> argv;
    QByteArray folder;
    int inputFd = -1;  // the program's standard input, when given
    int outputFd = -1; // the write end of its standard output's pipe, or its memory file, when kept
    int cpuSeconds = 0;
    int stallMilliseconds = 0;
};

[[noreturn]] void reportAndExit(int fd, int kind, int value)
{
    const Report r{kind, value};
    ForkedChild::writeAll(fd, &r, sizeof r);
    ::_exit(0);
}

// The parent of the process whose id is the text name, from /proc/<id>/stat; 0 when unknown.
pid_t parentOf(const char *name)
{
    char path[64] = "/proc/";
    size_t at = 6;
    for (const char *c = name; *c && at < sizeof path - 6; ++c)
        path[at++] = *c;
    for (const char *c = "/stat"; *c; ++c)
        path[at++] = *c;
    path[at] = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    // "id (name) S parent ...": the name may hold anything, so its last ")" ends it.
    ssize_t close = -1;
    for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] == ')')
            close = i;
    }
    if (close < 0 || close + 4 >= n)
        return 0;
    pid_t parent = 0;
    for (ssize_t i = close + 4; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i)
        parent = parent * 10 + (buf[i] - '0');
    return parent;
}

// Kills every child of the keeper. A child's id cannot go to another process before the keeper
// has waited for it, so the id read is the child's.
void killChildren(pid_t self)
{
    const int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    alignas(dirent64) char buf[16384];
    for (;;) {
        const ssize_t n = ::getdents64(dir, buf, sizeof buf);
        if (n <= 0)
            break;
        for (ssize_t off = 0; off < n;) {
            const auto *d = reinterpret_cast<const dirent64 *>(buf + off);
            off += d->d_reclen;
            pid_t id = 0;
            bool number = d->d_name[0] != 0;
            for (const char *c = d->d_name; *c; ++c) {
                if (*c < '0' || *c > '9') {
                    number = false;
                    break;
                }
                id = id * 10 + (*c - '0');
            }
            if (number && parentOf(d->d_name) == self)
                ::kill(id, SIGKILL);
        }
    }
    ::close(dir);
}

[[noreturn]] void keeper(const Launch &launch, int reportFd, pid_t parent)
{
    const pid_t self = ::getpid();
    // The handlers are this program's: the keeper and the program start from the defaults.
    ForkedChild::defaultSignals();
    // Signals that end a run, and the end of a child, are taken one by one below.
    sigset_t events;
    sigemptyset(&events);
    for (int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaddset(&events, s);
    ::sigprocmask(SIG_SETMASK, &events, nullptr);

    bool ending = false;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) // the parent died before the line above
        ending = true;
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Out of the terminal's reach: a Ctrl+C ends this program, and so the run, through the keeper.
    ::setsid();

    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
        ::dup2(null, fd);
    // Only the report pipe and the program's own input and output stay open (they close on exec);
    // the rest are this program's files.
    ForkedChild::closeAllBut(reportFd, launch.inputFd, launch.outputFd);
    if (!launch.folder.isEmpty() && ::chdir(launch.folder.constData()) != 0)
        reportAndExit(reportFd, ProgramNotRun, errno);

    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0)
        reportAndExit(reportFd, ProgramNotRun, errno);
    // In a child of a program with threads: the fork that runs no fork handlers, whose locks
    // another thread may have held at the first fork.
    const pid_t program = ::_Fork();
    if (program < 0)
        reportAndExit(reportFd, ProgramNotRun, errno);
    if (program == 0) {
        ForkedChild::defaultSignals();
        // Ends with the keeper, also one killed before it could end the program.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != self)
            ::_exit(127);
        // A group of its own, which the keeper ends whole.
        ::setpgid(0, 0);
        if (launch.inputFd >= 0)
            ::dup2(launch.inputFd, 0);
        if (launch.outputFd >= 0)
            ::dup2(launch.outputFd, 1);
        if (launch.cpuSeconds > 0) {
            // SIGXCPU at the soft limit ends it; the hard limit a second later kills it.
            const rlimit cpu{rlim_t(launch.cpuSeconds), rlim_t(launch.cpuSeconds) + 1};
            ::setrlimit(RLIMIT_CPU, &cpu);
        }
        ::execve(launch.program.constData(), launch.argv.data(), environ);
        const int error = errno;
        ForkedChild::writeAll(started[1], &error, sizeof error);
        ::_exit(127);
    }
    // Also here: the group must stand before the keeper could end it.
    ::setpgid(program, program);
    ::close(started[1]);
    // The output's end comes when the program and what it started have closed it.
    if (launch.inputFd >= 0)
        ::close(launch.inputFd);
    if (launch.outputFd >= 0)
        ::close(launch.outputFd);
    int error = 0;
    ssize_t got;
    do
        got = ::read(started[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(started[0]);
    if (got == ssize_t(sizeof error)) {
        ::waitpid(program, nullptr, 0);
        reportAndExit(reportFd, ProgramNotRun, error);
    }

    bool exited = false;
    bool stalled = false;
    int status = 0;
    // A run that may stall is looked at often enough to end near its bound.
    StallWatch stall(launch.stallMilliseconds);
    const timespec tick = launch.stallMilliseconds > 0 ? timespec{0, 100000000} : timespec{1, 0};
    for (;;) {
        int st = 0;
        pid_t r;
        while ((r = ::waitpid(-1, &st, WNOHANG)) > 0) {
            if (r == program) {
                exited = true;
                status = st;
            }
        }
        if (exited || ending)
            break;
        siginfo_t info;
        const int s = ::sigtimedwait(&events, &info, &tick);
        if (s == SIGTERM || s == SIGINT || s == SIGHUP || s == SIGQUIT || ::getppid() != parent)
            ending = true;
        if (launch.stallMilliseconds > 0 && s < 0 && stall.stalled(program))
            ending = stalled = true;
    }
    // A program that is to end goes with its whole group at once. Not yet waited for, its id
    // still names its group: no other process can have taken it.
    if (!exited)
        ::kill(-program, SIGKILL);
    // What is left below the keeper, the program too when it is to end: killed, and waited for
    // until none is left. Children of a process killed come to the keeper before it is waited for.
    for (;;) {
        killChildren(self);
        int st = 0;
        const pid_t r = ::waitpid(-1, &st, 0);
        if (r < 0 && errno != EINTR)
            break;
    }
    if (exited)
        reportAndExit(reportFd, ProgramExited, status);
    reportAndExit(reportFd, stalled ? RunStalled : RunEnded, 0);
}
} // namespace

ContainedProcess::~ContainedProcess()
{
    end();
    if (m_reportFd >= 0)
        ::close(m_reportFd);
    closeOutput();
    if (m_memoryFd >= 0)
        ::close(m_memoryFd);
    dropWake();
}

void ContainedProcess::endEveryWait()
{
    const QMutexLocker locked(&waits().lock);
    wakeEveryWait();
}

void ContainedProcess::endForGood()
{
    const QMutexLocker locked(&waits().lock);
    waits().forGood = true;
    wakeEveryWait();
}

bool ContainedProcess::endAsked() const
{
    if (m_wakeFd < 0)
        return false;
    pollfd fd{m_wakeFd, POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
}

void ContainedProcess::dropWake()
{
    if (m_wakeFd < 0)
        return;
    const QMutexLocker locked(&waits().lock);
    auto &wakes = waits().wakes;
    wakes.erase(std::remove(wakes.begin(), wakes.end(), m_wakeFd), wakes.end());
    ::close(m_wakeFd);
    m_wakeFd = -1;
}

bool ContainedProcess::start(const QString &program, const QStringList &arguments,
                             const QString &workingFolder)
{
    return start(program, arguments, workingFolder, Options());
}

bool ContainedProcess::start(const QString &program, const QStringList &arguments,
                             const QString &workingFolder, const Options &options)
{
    if (m_keeper)
        return false;
    closeOutput();
    dropWake();
    m_output.clear();
    if (m_memoryFd >= 0)
        ::close(m_memoryFd);
    m_memoryFd = -1;
    // The application ends every wait when it goes; a helper started after that would hold it.
    static const bool ending = [] {
        qAddPostRoutine(endForGood);
        return true;
    }();
    Q_UNUSED(ending);
    {
        const QMutexLocker locked(&waits().lock);
        if (waits().forGood)
            return false;
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0)
            return false;
        waits().wakes.push_back(m_wakeFd);
    }
    m_maxOutput = options.maxOutput;
    Launch launch;
    launch.cpuSeconds = options.cpuSeconds;
    launch.stallMilliseconds = options.stallMilliseconds;
    // Made before the fork, and closed on this side after it, so that only the program holds them.
    int output[2] = {-1, -1};
    const auto closeChannels = [&] {
        for (int fd : {launch.inputFd, output[0], output[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    };
    if (!options.input.isEmpty()) {
        // A file in memory: the program reads it at its own pace, and nothing here waits to write.
        launch.inputFd = ::memfd_create("input", MFD_CLOEXEC);
        if (launch.inputFd < 0 ||
            !ForkedChild::writeAll(launch.inputFd, options.input.constData(), size_t(options.input.size())) ||
            ::lseek(launch.inputFd, 0, SEEK_SET) != 0) {
            closeChannels();
            return false;
        }
    }
    if (options.maxOutput >= 0 && options.outputInMemory) {
        // As large as the bound from the start, and sealed so: a write past it fails. Its pages
        // are made only as the program writes them.
        m_memoryFd = ::memfd_create("output", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (m_memoryFd < 0 || ::ftruncate(m_memoryFd, options.maxOutput) != 0 ||
            ::fcntl(m_memoryFd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
            closeChannels();
            return false;
        }
        launch.outputFd = m_memoryFd;
    } else if (options.maxOutput >= 0) {
        if (::pipe2(output, O_CLOEXEC) != 0) {
            closeChannels();
            return false;
        }
        launch.outputFd = output[1];
    }
    launch.program = QFile::encodeName(program);
    launch.arguments << launch.program;
    for (const QString &a : arguments)
        launch.arguments << QFile::encodeName(a);
    for (QByteArray &a : launch.arguments)
        launch.argv.push_back(a.data());
    launch.argv.push_back(nullptr);
    launch.folder = QFile::encodeName(workingFolder);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        closeChannels();
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        closeChannels();
        return false;
    }
    if (pid == 0)
        keeper(launch, report[1], parent);
    ::close(report[1]);
    if (launch.inputFd >= 0)
        ::close(launch.inputFd);
    if (output[1] >= 0)
        ::close(output[1]);
    m_outputFd = output[0];
    if (m_reportFd >= 0)
        ::close(m_reportFd);
    m_keeper = pid;
    m_reportFd = report[0];
    m_state = State::Running;
    m_exitCode = -1;
    m_exitSignal = 0;
    return true;
}

bool ContainedProcess::reap(bool block)
{
    if (!m_keeper)
        return true;
    int st = 0;
    pid_t r;
    do
        r = ::waitpid(m_keeper, &st, block ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0)
        return false;
    m_keeper = 0;
    Report report;
    if (::read(m_reportFd, &report, sizeof report) != ssize_t(sizeof report))
        report = Report{RunEnded, 0};
    ::close(m_reportFd);
    m_reportFd = -1;
    switch (report.kind) {
    case ProgramExited:
        if (WIFEXITED(report.value)) {
            m_state = State::Exited;
            m_exitCode = WEXITSTATUS(report.value);
        } else {
            m_state = State::Crashed;
            m_exitSignal = WIFSIGNALED(report.value) ? WTERMSIG(report.value) : 0;
        }
        break;
    case ProgramNotRun:
        m_state = State::ExecFailed;
        break;
    case RunStalled:
        m_state = State::Stalled;
        break;
    default:
        m_state = State::Ended;
        break;
    }
    return true;
}

ContainedProcess::State ContainedProcess::state()
{
    reap(false);
    return m_state;
}

void ContainedProcess::end()
{
    if (!m_keeper || reap(false)) {
        closeOutput();
        return;
    }
    ::kill(m_keeper, SIGTERM);
    // The keeper needs a moment to kill and wait for what runs below it.
    const QDeadlineTimer grace(10000);
    while (!reap(false)) {
        if (grace.hasExpired()) {
            // Last resort; what still runs below it goes to the system.
            ::kill(m_keeper, SIGKILL);
            reap(true);
            break;
        }
        QThread::msleep(5);
    }
    closeOutput();
}

bool ContainedProcess::readOutput()
{
    char chunk[65536];
    const ssize_t n = ::read(m_outputFd, chunk, sizeof chunk);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN;
    if (n == 0) {
        closeOutput();
        return true;
    }
    if (m_output.size() + n > m_maxOutput)
        return false;
    m_output.append(chunk, n);
    return true;
}

qint64 ContainedProcess::outputSize() const
{
    // The program wrote where the file's shared place stands.
    const off_t end = m_memoryFd >= 0 ? ::lseek(m_memoryFd, 0, SEEK_CUR) : -1;
    return end < 0 ? 0 : qMin<qint64>(end, m_maxOutput);
}

bool ContainedProcess::outputAt(qint64 at, void *into, qint64 size) const
{
    if (at < 0 || size < 0 || at > outputSize() - size)
        return false;
    auto *p = static_cast<char *>(into);
    while (size > 0) {
        const ssize_t n = ::pread(m_memoryFd, p, size_t(size), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        at += n;
        size -= n;
    }
    return true;
}

void ContainedProcess::closeOutput()
{
    if (m_outputFd >= 0)
        ::close(m_outputFd);
    m_outputFd = -1;
}

bool ContainedProcess::waitHere(QDeadlineTimer deadline)
{
    // The run is over when the keeper has reported and the output has ended; the keeper reports
    // only once nothing below it runs.
    bool reported = false;
    while (m_keeper || m_outputFd >= 0) {
        if (m_keeper && reported) {
            reap(true);
            continue;
        }
        pollfd fds[3];
        nfds_t n = 0;
        if (m_outputFd >= 0)
            fds[n++] = {m_outputFd, POLLIN, 0};
        if (m_keeper)
            fds[n++] = {m_reportFd, POLLIN, 0};
        if (m_wakeFd >= 0)
            fds[n++] = {m_wakeFd, POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        const int ready = ::poll(fds, n, left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            end();
            return false;
        }
        for (nfds_t i = 0; i < n; ++i) {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == m_wakeFd) {
                end();
                return false;
            }
            if (fds[i].fd == m_reportFd) {
                reported = true;
            } else if (!readOutput()) {
                end();
                return false;
            }
        }
    }
    return true;
}

bool ContainedProcess::wait(QDeadlineTimer deadline, const std::function<bool()> &stop)
{
    if (reap(false))
        return waitHere(deadline); // what is left of the output
    QEventLoop loop;
    bool finished = false;
    bool overflowed = false;
    std::unique_ptr<QSocketNotifier> output;
    if (m_outputFd >= 0) {
        output = std::make_unique<QSocketNotifier>(m_outputFd, QSocketNotifier::Read);
        QObject::connect(output.get(), &QSocketNotifier::activated, &loop, [&] {
            if (!readOutput()) {
                overflowed = true;
                loop.quit();
            } else if (m_outputFd < 0) {
                output->setEnabled(false);
            }
        });
    }
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (reap(false)) {
            finished = true;
            loop.quit();
        } else if (deadline.hasExpired() || endAsked() || (stop && stop())) {
            loop.quit();
        }
    });
    tick.start();
    // An application that quits ends its event loops, this one too.
    loop.exec();
    output.reset();
    if (finished && !overflowed)
        return waitHere(deadline);
    end();
    return false;
}
