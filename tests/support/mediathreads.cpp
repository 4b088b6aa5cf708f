#include "mediathreads.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <dlfcn.h>

namespace {

qsizetype threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

} // namespace

void endIdleMediaThreads()
{
    // The toolkit reaches the thread pools of the media framework's base library, whose functions
    // are looked up here so that the tests do not build against its headers.
    using SetMaxUnused = void (*)(int);
    using StopUnused = void (*)();
    const auto setMaxUnused = reinterpret_cast<SetMaxUnused>(
        dlsym(RTLD_DEFAULT, "g_thread_pool_set_max_unused_threads"));
    const auto stopUnused = reinterpret_cast<StopUnused>(
        dlsym(RTLD_DEFAULT, "g_thread_pool_stop_unused_threads"));
    if (!setMaxUnused || !stopUnused)
        return;
    // A thread that finishes its pipeline's work later finds no place among the idle ones and ends.
    setMaxUnused(0);
    stopUnused();

    QDeadlineTimer giveUp(10000);
    qsizetype last = threadCount();
    QElapsedTimer still;
    still.start();
    while (!giveUp.hasExpired() && still.elapsed() < 1000) {
        QThread::msleep(50);
        const qsizetype now = threadCount();
        if (now != last) {
            last = now;
            still.restart();
        }
    }
}
