#include "isolatedcall.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUENDAL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENDAL_ASAN 1
#endif
#endif
#ifdef QUENDAL_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

[[noreturn]] void runCopy(const std::function<QByteArray()> &work, int out, pid_t parent, int cpuSeconds)
{
    // Ends with this process, also when it was killed before the line below.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(3);
    // Only its own pipe stays open: another thread's copy waits for the end of its pipe, which
    // this copy must not hold.
    ::close_range(3, unsigned(out) - 1, 0);
    ::close_range(unsigned(out) + 1, ~0U, 0);
#ifdef QUENDAL_ASAN
    // A fault the sanitizer finds in the copy is the copy's, handled here: it is reported, but
    // what this process set to run at its own death (a fuzzer's record of its input) does not run.
    __sanitizer_set_death_callback(nullptr);
#endif
    // SIGXCPU at the soft limit ends the copy; the hard limit a second later kills it.
    const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    // Every signal takes its default course: a crash or a limit ends the copy, and no handler of
    // this process (a crash reporter, a fuzzer's) takes it for its own.
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    for (int s = 1; s < 32; ++s) {
        if (s != SIGKILL && s != SIGSTOP)
            ::sigaction(s, &plain, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
    const QByteArray result = work();
    // _exit: the copy runs none of the program's exit handlers and flushes none of its files.
    ::_exit(writeAll(out, result.constData(), result.size()) ? 0 : 4);
}

void killAndReap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

std::optional<QByteArray> IsolatedCall::run(const std::function<QByteArray()> &work, qint64 maxBytes,
                                            int cpuSeconds, int wallMilliseconds)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        runCopy(work, pipeFds[1], parent, cpuSeconds);
    }
    ::close(pipeFds[1]);
    const int in = pipeFds[0];
    // Another thread's copy made in this moment holds the write end for its short life too (it
    // closes it first thing), which only delays the end seen here.
    QByteArray result;
    const QDeadlineTimer deadline(wallMilliseconds);
    bool whole = false;
    char chunk[65536];
    for (;;) {
        pollfd p{in, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break; // the time is up
        const ssize_t n = ::read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (n == 0) {
            whole = true;
            break;
        }
        if (result.size() + n > maxBytes)
            break;
        result.append(chunk, n);
    }
    ::close(in);
    if (!whole) {
        killAndReap(pid);
        return std::nullopt;
    }
    // The copy closed its end: it has ended or ends now. A copy that closed it and went on
    // running past the time is ended all the same.
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR)
            return std::nullopt;
        if (deadline.hasExpired()) {
            killAndReap(pid);
            return std::nullopt;
        }
        ::usleep(1000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}
