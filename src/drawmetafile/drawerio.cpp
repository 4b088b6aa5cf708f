#include "drawerio.h"

#include <cerrno>
#include <poll.h>
#include <time.h>
#include <unistd.h>

bool DrawerIo::readAll(int fd, std::string &bytes, long long limit)
{
    return readAll(fd, bytes, limit, -1);
}

bool DrawerIo::writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool DrawerIo::readAll(int fd, std::string &bytes, long long limit, int milliseconds)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long end = (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000 + milliseconds;
    char chunk[65536];
    for (;;) {
        if (milliseconds >= 0) {
            clock_gettime(CLOCK_MONOTONIC, &now);
            const long long left = end - ((long long)now.tv_sec * 1000 + now.tv_nsec / 1000000);
            if (left <= 0)
                return false;
            pollfd wait{fd, POLLIN, 0};
            const int ready = ::poll(&wait, 1, int(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
        }
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if ((long long)bytes.size() + n > limit)
            return false;
        bytes.append(chunk, size_t(n));
    }
}
