#include "runningcopy.h"

#include "shellapp.h"

#include <QCoreApplication>
#include <QFileInfo>

RunningCopy::RunningCopy(const QString &lockFilePath)
    : m_lock(std::make_unique<QLockFile>(lockFilePath))
{
    // Only a dead owner makes a lock stale, never its age: a copy may run for weeks.
    m_lock->setStaleLockTime(0);
}

RunningCopy::~RunningCopy() = default;

bool RunningCopy::acquire()
{
    if (m_lock->isLocked())
        return true;
    return m_lock->tryLock(0);
}

qint64 RunningCopy::otherPid() const
{
    qint64 pid = 0;
    QString host, app;
    if (!m_lock->getLockInfo(&pid, &host, &app))
        return 0;
    return pid;
}

bool RunningCopy::endOther()
{
    const qint64 pid = otherPid();
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    // Only a process that runs our own program file is ended.
    const bool ended = EndProcess(pid, QFileInfo(GetExePath()).fileName());
    if (ended)
        m_lock->removeStaleLockFile();
    return ended;
}

void RunningCopy::release()
{
    if (m_lock->isLocked())
        m_lock->unlock();
}
