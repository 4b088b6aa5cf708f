#include "lockedfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Opens a folder's lock file and takes its lock; -1 when it cannot, or another process holds it.
int takeLock(const QString &folder, bool create)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QLatin1String(LockedFolder::LockName)));
    // Closed on exec, so the programs a run starts never hold it.
    const int fd = ::open(path.constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return -1;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

LockedFolder::LockedFolder(const QString &parent, const QString &prefix)
{
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return;
    const QString path = QFile::decodeName(pattern);
    m_lock = takeLock(path, true);
    if (m_lock < 0) {
        QDir(path).removeRecursively();
        return;
    }
    m_path = path;
}

LockedFolder::~LockedFolder()
{
    remove();
}

void LockedFolder::remove()
{
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
    m_path.clear();
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

void LockedFolder::sweep(const QString &parent, const QString &prefix,
                         const std::function<bool(const QString &path)> &recover)
{
    const QFileInfoList folders = QDir(parent).entryInfoList(
        {prefix + QLatin1Char('*')},
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    for (const QFileInfo &folder : folders) {
        if (folder.isSymLink() || folder.ownerId() != ::geteuid() || !folder.fileName().startsWith(prefix))
            continue;
        const QString path = folder.absoluteFilePath();
        const int lock = takeLock(path, false);
        if (lock < 0)
            continue; // in use, or not one of ours
        if (!recover || recover(path))
            QDir(path).removeRecursively();
        ::close(lock);
    }
}
