#pragma once

#include <QImage>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Work that may take seconds (a metafile drawn by a program of its own) done on a worker while the
// window goes on painting. The user's input waits meanwhile and comes after the work: nothing the
// user does acts on a window in the middle of a command.
namespace AsideWork {

// Runs the window's events but its input until done() holds; false when the application began to
// quit meanwhile.
bool waitUntil(const std::function<bool()> &done);
// Does work on a worker, waiting for it so; nothing when the application began to quit
// meanwhile (the worker then finishes on its own).
template <typename T> std::optional<T> run(const std::function<T()> &work)
{
    // Shared with the worker, which may outlive this call when the application quits meanwhile.
    struct Result
    {
        T value;
        std::atomic<bool> done{false};
    };
    const auto result = std::make_shared<Result>();
    QThreadPool::globalInstance()->start([result, work] {
        result->value = work();
        result->done = true;
    });
    if (!waitUntil([&result] { return result->done.load(); }))
        return std::nullopt;
    return result->value;
}
// Reads a picture so.
inline std::optional<QImage> read(const std::function<QImage()> &read)
{
    return run(read);
}

} // namespace AsideWork
