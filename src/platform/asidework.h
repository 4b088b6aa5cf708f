#pragma once

#include <QImage>

#include <functional>
#include <optional>

// Work that may take seconds (a metafile drawn by a program of its own) done on a worker while the
// window goes on painting. The user's input waits meanwhile and comes after the work: nothing the
// user does acts on a window in the middle of a command.
namespace AsideWork {

// Runs the window's events but its input until done() holds; false when the application began to
// quit meanwhile.
bool waitUntil(const std::function<bool()> &done);
// Reads a picture on a worker, waiting for it so; nothing when the application began to quit
// meanwhile.
std::optional<QImage> read(const std::function<QImage()> &read);

} // namespace AsideWork
