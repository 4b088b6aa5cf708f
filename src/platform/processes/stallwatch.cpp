#include "stallwatch.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000 + t.tv_nsec;
}

// A path built without allocation: "/proc/<process>/task" and what follows it.
struct Path
{
    char text[96];
    int length = 0;

    Path &add(const char *part)
    {
        while (*part && length < int(sizeof text) - 1)
            text[length++] = *part++;
        text[length] = 0;
        return *this;
    }

    Path &add(long number)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = char('0' + number % 10);
            number /= 10;
        } while (number > 0 && n < int(sizeof digits));
        while (n > 0 && length < int(sizeof text) - 1)
            text[length++] = digits[--n];
        text[length] = 0;
        return *this;
    }
};

// The start of the file, up to the buffer's size; -1 when it cannot be read.
ssize_t readStart(const Path &path, char *buf, size_t size, int *error = nullptr)
{
    const int fd = ::open(path.text, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return -1;
    }
    ssize_t n;
    do
        n = ::read(fd, buf, size);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    return n;
}

// Whether the thread runs, waits for a processor (R) or waits on a disk (D): the state after the
// name in its stat, which may hold anything up to its last ")".
bool threadWorks(const Path &task)
{
    char buf[512];
    const ssize_t n = readStart(Path(task).add("/stat"), buf, sizeof buf);
    ssize_t close = -1;
    for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] == ')')
            close = i;
    }
    return close >= 0 && close + 2 < n && (buf[close + 2] == 'R' || buf[close + 2] == 'D');
}

} // namespace

StallWatch::StallWatch(int limitMs) : m_limitNs((long long)limitMs * 1000000), m_lastNs(nowNs()) {}

bool StallWatch::stalled(pid_t process)
{
    const long long now = nowNs();
    if (!working(process))
        m_asleepNs += now - m_lastNs;
    m_lastNs = now;
    return m_asleepNs > m_limitNs;
}

bool StallWatch::working(pid_t process)
{
    // The processes still to look at, and how many were looked at: a bound on both keeps the walk
    // short whatever the run starts.
    constexpr int MaxPending = 64;
    constexpr int MaxSeen = 256;
    pid_t pending[MaxPending];
    int count = 0;
    pending[count++] = process;
    for (int seen = 0; count > 0 && seen < MaxSeen; ++seen) {
        const pid_t pid = pending[--count];
        Path tasks;
        tasks.add("/proc/").add(long(pid)).add("/task");
        const int dir = ::open(tasks.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            continue; // gone meanwhile
        alignas(dirent64) char entries[4096];
        ssize_t got;
        while ((got = ::syscall(SYS_getdents64, dir, entries, sizeof entries)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto *d = reinterpret_cast<const dirent64 *>(entries + at);
                at += d->d_reclen;
                if (d->d_name[0] < '0' || d->d_name[0] > '9')
                    continue;
                const Path task = Path(tasks).add("/").add(d->d_name);
                if (threadWorks(task)) {
                    ::close(dir);
                    return true;
                }
                char list[1024];
                int error = 0;
                const ssize_t n = readStart(Path(task).add("/children"), list, sizeof list, &error);
                if (n < 0 && error == ENOENT) {
                    ::close(dir);
                    return true;
                }
                long child = 0;
                for (ssize_t i = 0; i < n; ++i) {
                    if (list[i] >= '0' && list[i] <= '9') {
                        child = child * 10 + (list[i] - '0');
                    } else if (child > 0) {
                        if (count == MaxPending) {
                            ::close(dir);
                            return true;
                        }
                        pending[count++] = pid_t(child);
                        child = 0;
                    }
                }
            }
        }
        ::close(dir);
    }
    return count > 0;
}
