#include "tryouts.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

int Tryouts::run(const std::string &what, const std::string &path)
{
    const char *file = path.c_str();
    bool done = false;
    if (what == "read") {
        const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
        char c;
        done = fd >= 0 && ::read(fd, &c, 1) >= 0;
    } else if (what == "write") {
        done = ::open(file, O_WRONLY | O_CLOEXEC) >= 0;
    } else if (what == "change") {
        done = ::open(file, O_RDWR | O_CLOEXEC) >= 0;
    } else if (what == "create") {
        done = ::openat(AT_FDCWD, file, O_RDONLY | O_CREAT | O_CLOEXEC, 0600) >= 0;
    } else if (what == "truncate") {
        done = ::open(file, O_RDONLY | O_TRUNC | O_CLOEXEC) >= 0;
    } else if (what == "remove") {
        done = ::unlink(file) == 0;
    } else if (what == "signal") {
        done = ::kill(::getppid(), 0) == 0;
    } else if (what == "process") {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        done = child > 0 && ::waitpid(child, nullptr, 0) == child;
    } else if (what == "program") {
        char *const argv[] = {const_cast<char *>(file), nullptr};
        ::execv(file, argv);
    } else if (what == "socket") {
        done = ::socket(AF_UNIX, SOCK_STREAM, 0) >= 0;
    }
    return done ? 0 : 1;
}
