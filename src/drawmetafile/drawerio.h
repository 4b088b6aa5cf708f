#pragma once

#include <cstddef>
#include <string>

// The drawer's input and output, through plain file descriptors.
namespace DrawerIo {

// Everything the descriptor gives up to limit bytes; false when it holds more or cannot be read.
bool readAll(int fd, std::string &bytes, long long limit);
bool writeAll(int fd, const char *data, size_t size);

} // namespace DrawerIo
