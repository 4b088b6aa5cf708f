#include "afterdrop.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

// How often a drop still on the stack is looked at again: a loop inside it may run for long.
constexpr int LookAgainMs = 10;

void runAt(const QPointer<QObject> &context, int loopLevel, std::function<void()> what, int delayMs)
{
    if (!context)
        return;
    QTimer::singleShot(delayMs, context, [context, loopLevel, what = std::move(what)]() mutable {
        // A loop that the drop's handler runs gets here before the drop has returned.
        if (QThread::currentThread()->loopLevel() > loopLevel) {
            runAt(context, loopLevel, std::move(what), LookAgainMs);
            return;
        }
        what();
    });
}

} // namespace

void AfterDrop::run(QObject *context, std::function<void()> what)
{
    runAt(context, QThread::currentThread()->loopLevel(), std::move(what), 0);
}
