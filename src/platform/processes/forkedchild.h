#pragma once

#include <cstddef>

// What a child of this process may do between fork() and exec(): this process has threads, so the
// child (a copy of one of them) makes only async-signal-safe calls, never allocates or takes a
// lock. Everything it needs is made before the fork.
namespace ForkedChild {

// Writes all the bytes, going on after an interruption; false when the file takes no more.
bool writeAll(int fd, const void *data, std::size_t size);
// Reads all the bytes, going on after an interruption; false when the file ends first.
bool readAll(int fd, void *data, std::size_t size);
// Closes every file from 3 up but those kept (-1 stands for none).
void closeAllBut(int a, int b, int c);
// The signal handlers and the blocked signals are this program's: the child starts from the
// defaults, with nothing blocked (an ignored signal would stay ignored across exec).
void defaultSignals();

} // namespace ForkedChild
