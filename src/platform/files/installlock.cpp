#include "installlock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The folders this thread holds, by their identity: how many holders, the lock file and its
// descriptor.
struct Held
{
    int holders = 0;
    int fd = -1;
    QByteArray file;
};
thread_local QMap<std::pair<dev_t, ino_t>, Held> heldHere;

// The wait this thread's bounded locks share (InstallLock::SharedWait), where one stands.
struct Shared
{
    int scopes = 0;
    QElapsedTimer started;
    QSet<std::pair<dev_t, ino_t>> refused; // found held after a wait
};
thread_local Shared sharedWait;

constexpr int LookMs = 20;
} // namespace

InstallLock::SharedWait::SharedWait()
{
    if (sharedWait.scopes++ == 0) {
        sharedWait.started.start();
        sharedWait.refused.clear();
    }
}

InstallLock::SharedWait::~SharedWait()
{
    if (--sharedWait.scopes == 0)
        sharedWait.refused.clear();
}

InstallLock::InstallLock(const QString &folder, Wait wait)
{
    const QByteArray native = QFile::encodeName(QDir::cleanPath(folder));
    struct stat info = {};
    if (::stat(native.constData(), &info) != 0) {
        m_error = errno;
        return;
    }
    if (!S_ISDIR(info.st_mode)) {
        m_error = ENOTDIR;
        return;
    }
    m_device = info.st_dev;
    m_inode = info.st_ino;
    const auto key = std::make_pair(m_device, m_inode);
    if (heldHere.contains(key)) {
        ++heldHere[key].holders;
        m_held = true;
        return;
    }
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QLatin1String(Name)));
    // How long this one may wait: what is left of the shared wait, where one stands, and
    // nothing for a folder found held before within it.
    qint64 waitMs = wait == Wait::Bounded ? WaitMs : 0;
    if (sharedWait.scopes > 0 && wait == Wait::Bounded)
        waitMs =
            sharedWait.refused.contains(key) ? 0 : qMax<qint64>(0, WaitMs - sharedWait.started.elapsed());
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Closed on exec: the programs a holder starts never hold it. Any user may open it (the
        // umask has the last word): another user's copy exporting into a shared folder waits for
        // the holder, and takes over a file a killed one left. Opened for writing where it may be
        // (a share locks only a file so opened), else for reading (another user's file).
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (m_fd < 0 && (errno == EACCES || errno == EROFS)) {
            const int refused = errno;
            m_fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (m_fd < 0 && errno == ENOENT)
                errno = refused; // none there, and none may be made
        }
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(m_fd, &opened) != 0) {
            m_error = errno;
            letGo();
            return;
        }
        if (!S_ISREG(opened.st_mode)) {
            m_error = EBUSY; // something else at its name keeps the folder from being locked
            letGo();
            return;
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before may have removed the file as it let go: only the file at the name
            // locks the folder.
            if (::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
                named.st_ino == opened.st_ino) {
                m_held = true;
                heldHere[key] = Held{1, m_fd, path};
                m_fd = -1;
                return;
            }
        } else if (errno != EWOULDBLOCK || waited.elapsed() >= waitMs) {
            m_error = errno == EWOULDBLOCK ? EBUSY : errno;
            if (m_error == EBUSY && wait == Wait::Bounded && sharedWait.scopes > 0)
                sharedWait.refused.insert(key);
            letGo();
            return;
        } else {
            ::usleep(LookMs * 1000);
        }
        ::close(m_fd);
        m_fd = -1;
    }
}

InstallLock::~InstallLock()
{
    if (!m_held)
        return;
    const auto key = std::make_pair(m_device, m_inode);
    Held &held = heldHere[key];
    if (--held.holders > 0)
        return;
    // The name goes while the lock is held, so a waiter that opened it finds the name gone and
    // makes it anew. A share that refuses to delete a file still open (Samba through FUSE) has it
    // go once closed: there a waiter's open keeps the name too, so none takes over a file that
    // goes.
    if (::unlink(held.file.constData()) == 0 || errno == ENOENT) {
        ::close(held.fd);
    } else {
        ::close(held.fd);
        ::unlink(held.file.constData());
    }
    heldHere.remove(key);
}

void InstallLock::letGo()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
