#include "apartprocess.h"

#include "forkedchild.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {
// What the middle process of the double fork hands back: the program's id, or why it has none.
struct Started
{
    pid_t pid = 0;
    int error = 0;
};

// What in this program's environment binds a program to it, and is not handed on: this program's
// own settings, and the token the desktop gave this program's start (a window of the other program
// would be taken for this program's).
bool isOwnVariable(const char *nameAndValue)
{
    const QByteArray entry = QByteArray::fromRawData(nameAndValue, qsizetype(qstrlen(nameAndValue)));
    return entry.startsWith("QUENDAL_") || entry.startsWith("DESKTOP_STARTUP_ID=") ||
           entry.startsWith("XDG_ACTIVATION_TOKEN=");
}

void closeBoth(int fds[2])
{
    for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0)
            ::close(fds[i]);
        fds[i] = -1;
    }
}

// The program itself, below the middle process: waits for the go (the starter then holds its
// process), and runs the program or reports why it could not.
[[noreturn]] void runProgram(const char *program, char *const *argv, char *const *envp, const char *folder,
                             int reportFd, int goFd)
{
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
        ::dup2(null, fd);
    ForkedChild::closeAllBut(reportFd, goFd, -1);
    if (::chdir(folder) != 0 && ::chdir("/") != 0)
        ::_exit(127);
    char go = 0;
    if (!ForkedChild::readAll(goFd, &go, 1))
        ::_exit(127); // the starter went before it could watch: nothing to start for
    ::execve(program, argv, envp);
    const int error = errno;
    ForkedChild::writeAll(reportFd, &error, sizeof error);
    ::_exit(127);
}
} // namespace

ApartProcess::~ApartProcess()
{
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

bool ApartProcess::start(const QString &program, const QStringList &arguments)
{
    if (m_pid)
        return false;
    // Everything the two children need, made before the forks.
    const QByteArray file = QFile::encodeName(program);
    QList<QByteArray> args{file};
    for (const QString &a : arguments)
        args << QFile::encodeName(a);
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (char **e = environ; *e; ++e) {
        if (!isOwnVariable(*e))
            envp.push_back(*e);
    }
    envp.push_back(nullptr);
    const QByteArray home = QFile::encodeName(QDir::homePath());

    int report[2] = {-1, -1};
    int go[2] = {-1, -1};
    // The go goes by a socket: a program gone before it (killed meanwhile) raises no SIGPIPE here.
    if (::pipe2(report, O_CLOEXEC) != 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, go) != 0) {
        closeBoth(report);
        closeBoth(go);
        return false;
    }
    const pid_t middle = ::fork();
    if (middle == 0) {
        // A session of its own, and its child is the program: once this process has ended, the
        // program is no child of this program's, and no signal of this program's session reaches it.
        ForkedChild::defaultSignals();
        Started started;
        if (::setsid() < 0) {
            started.error = errno;
        } else {
            // In a child of a program with threads: the fork that runs no fork handlers, whose
            // locks another thread may have held at the first fork.
            started.pid = ::_Fork();
            if (started.pid == 0)
                runProgram(file.constData(), argv.data(), envp.data(), home.constData(), report[1], go[0]);
            if (started.pid < 0)
                started.error = errno;
        }
        ForkedChild::writeAll(report[1], &started, sizeof started);
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(go[0]);
    report[1] = go[0] = -1;
    if (middle < 0) {
        closeBoth(report);
        closeBoth(go);
        return false;
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    Started started;
    if (!ForkedChild::readAll(report[0], &started, sizeof started) || started.pid <= 0) {
        closeBoth(report);
        closeBoth(go); // a program waiting for its go ends
        return false;
    }
    // The program waits for its go: it is alive, so its id is surely its own when it is taken here.
    m_pidFd = int(::syscall(SYS_pidfd_open, started.pid, 0)); // closed on exec
    const char goByte = 1;
    while (::send(go[1], &goByte, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
    closeBoth(go);
    // The report's end comes with the program's exec, or its number of the failure before it.
    int error = 0;
    const bool failed = ForkedChild::readAll(report[0], &error, sizeof error);
    closeBoth(report);
    if (failed) {
        if (m_pidFd >= 0)
            ::close(m_pidFd);
        m_pidFd = -1;
        return false;
    }
    m_pid = started.pid;
    return true;
}

bool ApartProcess::hasEnded()
{
    if (!m_pid)
        return true;
    if (m_pidFd >= 0) {
        pollfd fd{m_pidFd, POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0;
    }
    // A system without process files: the id alone, which the program keeps while it runs.
    return ::kill(pid_t(m_pid), 0) != 0 && errno == ESRCH;
}
