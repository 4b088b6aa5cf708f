#include "asidework.h"

#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {
// How often the wait looks whether the work is done: well below a frame the eye notices.
constexpr int LookMilliseconds = 20;
} // namespace

bool AsideWork::waitUntil(const std::function<bool()> &done)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(LookMilliseconds);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

std::optional<QImage> AsideWork::read(const std::function<QImage()> &read)
{
    // Shared with the worker, which may outlive this call when the application quits meanwhile.
    struct Result
    {
        QImage picture;
        std::atomic<bool> done{false};
    };
    const auto result = std::make_shared<Result>();
    QThreadPool::globalInstance()->start([result, read] {
        result->picture = read();
        result->done = true;
    });
    if (!waitUntil([&result] { return result->done.load(); }))
        return std::nullopt;
    return result->picture;
}
