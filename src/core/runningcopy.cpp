#include "runningcopy.h"

#include "platform/processes/shellapp.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RunningCopy::RunningCopy(const QString &lockFilePath)
    : m_lock(std::make_unique<QLockFile>(lockFilePath)), m_path(lockFilePath)
{
    // Only a dead owner makes a lock stale, never its age: a copy may run for weeks.
    m_lock->setStaleLockTime(0);
}

RunningCopy::~RunningCopy() = default;

bool RunningCopy::acquire()
{
    m_failure = Failure::None;
    m_error = 0;
    if (m_lock->isLocked())
        return true;
    // The lock is read to learn whether its copy still runs, with a plain blocking open and to
    // its end: a pipe there would hold the start for good, a device never end. Only a plain
    // file of a lock's size is a lock; anything else is left as it is, for the user to mend.
    struct stat st = {};
    if (::lstat(QFile::encodeName(m_path).constData(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || st.st_size > MaxLockBytes)) {
        m_failure = Failure::NotALock;
        return false;
    }
    if (m_lock->tryLock(0))
        return true;
    // Only a lock that is there and held means another copy; any other failure is the folder's.
    if (m_lock->error() == QLockFile::LockFailedError)
        m_failure = Failure::OtherCopy;
    else
        diagnoseFolder();
    return false;
}

QString RunningCopy::folder() const
{
    return QFileInfo(m_path).absolutePath();
}

void RunningCopy::diagnoseFolder()
{
    // The lock keeps its reason to itself: a file of our own, made and written as the lock's is,
    // gives the system's.
    const QByteArray probe = QFile::encodeName(m_path + QStringLiteral(".probe-") +
                                               QString::number(QCoreApplication::applicationPid()));
    int error = 0;
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
    } else {
        if (::write(fd, "0\n", 2) != 2 || ::fsync(fd) != 0)
            error = errno;
        ::close(fd);
        ::unlink(probe.constData());
    }
    m_error = error;
    struct stat st = {};
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        m_failure = Failure::DiskFull;
        break;
    case EROFS:
        m_failure = Failure::ReadOnly;
        break;
    case EACCES:
    case EPERM:
        m_failure = ::stat(QFile::encodeName(folder()).constData(), &st) == 0 && st.st_uid != ::geteuid()
                        ? Failure::OtherUser
                        : Failure::NotWritable;
        break;
    default:
        m_failure = Failure::Unknown;
        break;
    }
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
