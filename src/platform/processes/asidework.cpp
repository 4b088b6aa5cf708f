#include "asidework.h"

#include <QEventLoop>
#include <QTimer>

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
