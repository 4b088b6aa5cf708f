#pragma once

#include <cstddef>
#include <string>

// The drawer's input and output, through plain file descriptors.
namespace DrawerIo {

// Everything the descriptor gives up to limit bytes; false when it holds more or cannot be read.
bool readAll(int fd, std::string &bytes, long long limit);
// The same within a time on the clock (none where milliseconds is negative): false when the
// descriptor is not at its end by then.
bool readAll(int fd, std::string &bytes, long long limit, int milliseconds);
bool writeAll(int fd, const char *data, size_t size);

} // namespace DrawerIo
