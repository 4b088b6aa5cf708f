#include "writewatch.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex watchLock;
WriteWatch *innermost = nullptr;
} // namespace

WriteWatch::WriteWatch()
{
    const QMutexLocker lock(&watchLock);
    m_outer = innermost;
    innermost = this;
}

WriteWatch::~WriteWatch()
{
    const QMutexLocker lock(&watchLock);
    // Watches end in the order they began, on the thread that keeps them.
    innermost = m_outer;
}

bool WriteWatch::failed() const
{
    const QMutexLocker lock(&watchLock);
    return m_error != 0;
}

QString WriteWatch::path() const
{
    const QMutexLocker lock(&watchLock);
    return m_path;
}

int WriteWatch::error() const
{
    const QMutexLocker lock(&watchLock);
    return m_error;
}

// Called with the lock held.
void WriteWatch::keep(const QString &path, int error)
{
    if (m_error != 0 || error == 0)
        return;
    m_path = path;
    m_error = error;
}

void WriteWatch::report(const QString &path, int error)
{
    const QMutexLocker lock(&watchLock);
    if (innermost)
        innermost->keep(path, error);
}

void WriteWatch::passOn(const QString &path)
{
    const QMutexLocker lock(&watchLock);
    if (m_passed || m_error == 0 || !m_outer)
        return;
    m_passed = true;
    m_outer->keep(path, m_error);
}
