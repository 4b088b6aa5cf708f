#include "lockedfolder.h"

#include "pathutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char RandomLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Opens a folder's lock file and takes its lock; -1 when it cannot, or another process holds it.
int takeLock(const QString &folder, bool create)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QLatin1String(LockedFolder::LockName)));
    // Closed on exec, so the programs a run starts never hold it. Opened for writing where it may
    // be (a share locks only a file so opened), else for reading.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.constData(), O_RDWR | flags | (create ? O_CREAT : 0), 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        const int refused = errno;
        fd = ::open(path.constData(), O_RDONLY | flags);
        if (fd < 0 && errno == ENOENT)
            errno = refused;
    }
    if (fd < 0)
        return -1;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the folder at path, whose lock this process holds open at lock: everything but the lock
// file first, then the lock is let go and its file and the folder go. A file that is still open
// when its name goes stays behind on some file systems (FUSE keeps it as a hidden file until it
// is closed), so the lock file is closed before it goes. True when the folder is gone.
bool removeLocked(const QString &path, int &lock)
{
    const bool emptied = EmptyFolder(path, QLatin1String(LockedFolder::LockName));
    if (lock >= 0)
        ::close(lock);
    lock = -1;
    if (!emptied)
        return false;
    // Another run may take the lock of the all but empty folder meanwhile; it finds nothing to
    // settle, and whichever removes the folder, it goes.
    return RemoveTree(path, QLatin1String(LockedFolder::LockName));
}
} // namespace

LockedFolder::LockedFolder(const QString &parent, const QString &prefix,
                           const std::function<void(const QString &path)> &announce)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = freePath(parent, prefix);
        if (path.isEmpty())
            break;
        if (announce)
            announce(path);
        const QByteArray native = QFile::encodeName(path);
        if (::mkdir(native.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return;
        }
        m_lock = takeLock(path, true);
        if (m_lock < 0) {
            const int error = errno;
            RemoveTree(path);
            errno = error;
            return;
        }
        m_path = path;
        return;
    }
    errno = EEXIST;
}

QString LockedFolder::freePath(const QString &parent, const QString &prefix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < RandomLength; ++i)
            name += QLatin1Char(
                RandomLetters[QRandomGenerator::global()->bounded(int(sizeof RandomLetters) - 1)]);
        const QString path = QDir(parent).filePath(name);
        struct stat taken = {};
        if (::lstat(QFile::encodeName(path).constData(), &taken) != 0 && errno == ENOENT)
            return path;
    }
    return QString();
}

LockedFolder::~LockedFolder()
{
    remove();
}

void LockedFolder::remove()
{
    if (!m_path.isEmpty())
        removeLocked(m_path, m_lock);
    release();
}

void LockedFolder::release()
{
    m_path.clear();
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

bool LockedFolder::isOwnName(const QString &name, const QString &prefix)
{
    if (name.size() != prefix.size() + RandomLength || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

bool LockedFolder::settle(const QString &path, const QString &prefix,
                          const std::function<bool(const QString &path)> &recover, Owners owners)
{
    const QFileInfo folder(path);
    if (!isOwnName(folder.fileName(), prefix) || folder.isSymLink() || !folder.isDir() ||
        (owners == Owners::Mine && folder.ownerId() != ::geteuid()))
        return !folder.exists() && !folder.isSymLink();
    int lock = takeLock(path, false);
    if (lock < 0)
        return false; // in use, or not one of ours
    if (recover && !recover(path)) {
        ::close(lock);
        return false;
    }
    return removeLocked(path, lock);
}

void LockedFolder::sweep(const QString &parent, const QString &prefix,
                         const std::function<bool(const QString &path)> &recover, Owners owners)
{
    const QFileInfoList folders = QDir(parent).entryInfoList(
        {prefix + QLatin1Char('*')},
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    for (const QFileInfo &folder : folders)
        settle(folder.absoluteFilePath(), prefix, recover, owners);
}
