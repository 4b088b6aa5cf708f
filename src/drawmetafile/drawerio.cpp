#include "drawerio.h"

#include <cerrno>
#include <unistd.h>

bool DrawerIo::readAll(int fd, std::string &bytes, long long limit)
{
    char chunk[65536];
    for (;;) {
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
