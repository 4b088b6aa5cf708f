#include "containedprocess.h"

#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {
// What the keeper tells this process just before it exits.
struct Report
{
    int kind = 0;
    int value = 0; // the program's wait status, or the errno of a failed start
};
enum ReportKind { ProgramExited = 1, ProgramNotRun = 2, RunEnded = 3 };

// Everything the keeper needs, made before the fork: after it, the keeper (a copy of a threaded
// process) makes only calls that are safe there, so it never allocates or takes a lock.
struct Launch
{
    QByteArray program;
    QList<QByteArray> arguments;
    std::vector<char *> argv;
    QByteArray folder;
};

void writeAll(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= size_t(n);
    }
}

[[noreturn]] void reportAndExit(int fd, int kind, int value)
{
    const Report r{kind, value};
    writeAll(fd, &r, sizeof r);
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

void closeFrom(int first, int last)
{
    if (first > last)
        return;
    if (::syscall(SYS_close_range, unsigned(first), unsigned(last), 0u) == 0)
        return;
    rlimit files{};
    const int limit =
        ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536 ? int(files.rlim_cur) : 65536;
    for (int fd = first; fd <= last && fd < limit; ++fd)
        ::close(fd);
}

[[noreturn]] void keeper(const Launch &launch, int reportFd, pid_t parent)
{
    const pid_t self = ::getpid();
    // The handlers are this program's: the keeper and the program start from the defaults.
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    for (int s = 1; s < 32; ++s) {
        if (s != SIGKILL && s != SIGSTOP)
            ::sigaction(s, &plain, nullptr);
    }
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
    // Only the report pipe stays open (it closes on exec); the rest are this program's files.
    closeFrom(3, reportFd - 1);
    closeFrom(reportFd + 1, 0x7fffffff);
    if (!launch.folder.isEmpty() && ::chdir(launch.folder.constData()) != 0)
        reportAndExit(reportFd, ProgramNotRun, errno);

    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0)
        reportAndExit(reportFd, ProgramNotRun, errno);
    const pid_t program = ::fork();
    if (program < 0)
        reportAndExit(reportFd, ProgramNotRun, errno);
    if (program == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(launch.program.constData(), launch.argv.data(), environ);
        const int error = errno;
        writeAll(started[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(started[1]);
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
    int status = 0;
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
        const timespec tick{1, 0};
        const int s = ::sigtimedwait(&events, &info, &tick);
        if (s == SIGTERM || s == SIGINT || s == SIGHUP || s == SIGQUIT || ::getppid() != parent)
            ending = true;
    }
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
    reportAndExit(reportFd, RunEnded, 0);
}
} // namespace

ContainedProcess::~ContainedProcess()
{
    end();
    if (m_reportFd >= 0)
        ::close(m_reportFd);
}

bool ContainedProcess::start(const QString &program, const QStringList &arguments,
                             const QString &workingFolder)
{
    if (m_keeper)
        return false;
    Launch launch;
    launch.program = QFile::encodeName(program);
    launch.arguments << launch.program;
    for (const QString &a : arguments)
        launch.arguments << QFile::encodeName(a);
    for (QByteArray &a : launch.arguments)
        launch.argv.push_back(a.data());
    launch.argv.push_back(nullptr);
    launch.folder = QFile::encodeName(workingFolder);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (pid == 0)
        keeper(launch, report[1], parent);
    ::close(report[1]);
    if (m_reportFd >= 0)
        ::close(m_reportFd);
    m_keeper = pid;
    m_reportFd = report[0];
    m_state = State::Running;
    m_exitCode = -1;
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
        }
        break;
    case ProgramNotRun:
        m_state = State::ExecFailed;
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
    if (!m_keeper || reap(false))
        return;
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
}

bool ContainedProcess::wait(QDeadlineTimer deadline, const std::function<bool()> &stop)
{
    if (reap(false))
        return true;
    QEventLoop loop;
    bool finished = false;
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (reap(false)) {
            finished = true;
            loop.quit();
        } else if (deadline.hasExpired() || (stop && stop())) {
            loop.quit();
        }
    });
    tick.start();
    // An application that quits ends its event loops, this one too.
    loop.exec();
    if (finished)
        return true;
    end();
    return false;
}
