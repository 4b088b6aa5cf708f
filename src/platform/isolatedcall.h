#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

// Runs a reader of outside bytes in a forked copy of this process and hands back the bytes it
// produced. For C libraries that are no longer maintained: on damaged input they can crash, loop
// or reset process-wide state that the rest of the program shares (a font library's caches);
// in the copy, all of that ends with the copy.
//
// The copy runs only `work` and ends; it shares nothing with this process after the fork, so
// `work` must touch no thread, event loop or lock of the program. It is ended (SIGKILL) when it
// has used `cpuSeconds` of processor time, when `wallMilliseconds` have passed, when it hands
// back more than `maxBytes`, and when this process ends. Nothing comes back unless the copy
// ended normally with everything it wrote; the calling thread waits for it.
struct IsolatedCall
{
    static std::optional<QByteArray> run(const std::function<QByteArray()> &work, qint64 maxBytes,
                                         int cpuSeconds, int wallMilliseconds);
};
