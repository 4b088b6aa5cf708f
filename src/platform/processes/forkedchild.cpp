#include "forkedchild.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Moves all the bytes through move (a read or a write), going on after an interruption; false when
// the file gives or takes no more.
template <typename Byte, typename Move> bool allBytes(Byte *p, std::size_t size, Move move)
{
    while (size > 0) {
        const ssize_t n = move(p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

void closeRange(int first, int last)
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
} // namespace

bool ForkedChild::writeAll(int fd, const void *data, std::size_t size)
{
    return allBytes(static_cast<const char *>(data), size,
                    [fd](const char *p, std::size_t n) { return ::write(fd, p, n); });
}

bool ForkedChild::readAll(int fd, void *data, std::size_t size)
{
    return allBytes(static_cast<char *>(data), size,
                    [fd](char *p, std::size_t n) { return ::read(fd, p, n); });
}

void ForkedChild::closeAllBut(int a, int b, int c)
{
    int keep[3] = {a, b, c};
    std::sort(std::begin(keep), std::end(keep));
    int from = 3;
    for (int fd : keep) {
        if (fd < from)
            continue;
        closeRange(from, fd - 1);
        from = fd + 1;
    }
    closeRange(from, 0x7fffffff);
}

void ForkedChild::defaultSignals()
{
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) {
        if (s != SIGKILL && s != SIGSTOP)
            ::sigaction(s, &plain, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}
