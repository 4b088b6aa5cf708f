#include "wholefile.h"

#include "pathutils.h"
#include "writewatch.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The folder part of a native path, with its "/", or nothing for a bare name.
QByteArray folderOf(const QByteArray &native)
{
    return native.left(native.lastIndexOf('/') + 1);
}

// The folder part as a path the system opens.
QByteArray openableFolder(const QByteArray &native)
{
    const QByteArray folder = folderOf(native);
    return folder.isEmpty() ? QByteArrayLiteral(".") : folder;
}

int closeChecked(int fd)
{
    // After close() the descriptor is gone even when it reports EINTR; a retry could close
    // another thread's file.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// The random part of a hidden name: a 64-bit number in base 36, always of this many digits, so
// that a sweep knows the writer's names by their whole form.
constexpr qsizetype HiddenRandomDigits = 13;

// A free hidden name in folder for a file that is to become name; short enough for any name's
// limit, whatever the target's length.
QByteArray hiddenName(const QByteArray &folder, const QByteArray &name)
{
    return folder + WholeFile::HiddenPrefix +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36)
               .rightJustified(HiddenRandomDigits, '0') +
           '-' + name.left(100);
}

// Whether a name has the whole form hiddenName() gives: the prefix, the random digits, "-" and
// a name. A user's ".writing-notes.txt" has not.
bool isHiddenName(const char *name)
{
    const size_t prefixLength = ::strlen(WholeFile::HiddenPrefix);
    if (::strncmp(name, WholeFile::HiddenPrefix, prefixLength) != 0)
        return false;
    const char *random = name + prefixLength;
    for (qsizetype i = 0; i < HiddenRandomDigits; ++i) {
        const char c = random[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return random[HiddenRandomDigits] == '-' && random[HiddenRandomDigits + 1] != '\0';
}

// A shared lock on a folder while a hidden file there is unlocked (made, not yet locked; closed,
// not yet renamed); sweep() takes it exclusively, so it never sees a hidden file in that moment.
class FolderLock
{
public:
    FolderLock(const QByteArray &folder, int operation)
    {
        m_fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, operation) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

std::atomic<bool> unnamedAllowed{true};

bool canLinkUnnamed()
{
    // An unnamed file is given its name through its entry in /proc (linkat with AT_EMPTY_PATH
    // needs a privilege a user does not have).
    static const bool procThere = ::access("/proc/self/fd", X_OK) == 0;
    return procThere && unnamedAllowed;
}

// Each folder is swept at the first write into it, once a run.
void sweepOnce(const QByteArray &folder)
{
    static QMutex lock;
    static QSet<QByteArray> swept;
    {
        const QMutexLocker locker(&lock);
        if (swept.contains(folder))
            return;
        swept.insert(folder);
    }
    WholeFile::sweep(QFile::decodeName(folder));
}

thread_local SyncBatch *innermostBatch = nullptr;

QMutex ownFolderLock;
QString ownFolder;         // under ownFolderLock: clean, absolute, ending with "/"
QStringList linkableParts; // under ownFolderLock: clean, relative to it, ending with "/"
} // namespace

void WholeFile::setOwnFolder(const QString &folder, const QStringList &linkable)
{
    const QMutexLocker locker(&ownFolderLock);
    ownFolder =
        folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
    linkableParts.clear();
    for (const QString &part : linkable)
        linkableParts << QDir::cleanPath(part) + QLatin1Char('/');
}

bool WholeFile::inOwnFolder(const QString &path)
{
    return !ownPart(path).isEmpty();
}

QString WholeFile::ownPart(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QMutexLocker locker(&ownFolderLock);
    return !ownFolder.isEmpty() && clean.startsWith(ownFolder) ? clean.mid(ownFolder.size()) : QString();
}

bool WholeFile::reachedPlainly(const QString &path)
{
    const QString part = ownPart(path);
    if (part.isEmpty())
        return true;
    QString own;
    {
        const QMutexLocker locker(&ownFolderLock);
        own = ownFolder;
        // Only the folders down to one the user may link are the program's alone.
        for (const QString &linkable : std::as_const(linkableParts)) {
            if (part.startsWith(linkable))
                return NoLinkOnTheWay(own, linkable.chopped(1));
        }
    }
    return NoLinkOnTheWay(own, part);
}

bool WholeFile::makeFolder(const QString &folder)
{
    // Each folder on the way, the last one too, is a folder of the program's own, never a link.
    if (!reachedPlainly(QDir(folder).filePath(QStringLiteral("-")))) {
        WriteWatch::report(folder, ELOOP);
        return false;
    }
    if (QDir().mkpath(folder))
        return true;
    WriteWatch::report(folder, errno ? errno : EIO);
    return false;
}

WholeFile::WholeFile(const QString &path) : m_target(path) {}

WholeFile::~WholeFile()
{
    cancelWriting();
}

void WholeFile::useUnnamedFiles(bool use)
{
    unnamedAllowed = use;
}

QString WholeFile::openTarget(const QString &path, int *error)
{
    QByteArray current = QFile::encodeName(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link = {};
        if (::lstat(current.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return QFile::decodeName(current);
        // The system's own guard: in a folder that is sticky and that anyone can write to, only a
        // link of this user's or of the folder's owner is followed; another user may have put it
        // there to have this one's write land elsewhere.
        const QByteArray folder = openableFolder(current);
        struct stat in = {};
        if (::stat(folder.constData(), &in) != 0 ||
            ((in.st_mode & S_ISVTX) && (in.st_mode & S_IWOTH) && link.st_uid != ::geteuid() &&
             link.st_uid != in.st_uid)) {
            if (error)
                *error = EACCES;
            return QString();
        }
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size())
            break;
        target.truncate(n);
        current = target.startsWith('/') ? target : folderOf(current) + target;
    }
    if (error)
        *error = ELOOP;
    return QString();
}

QString WholeFile::landing(const QString &path, int *error)
{
    if (!inOwnFolder(path))
        return openTarget(path, error);
    if (reachedPlainly(path))
        return path;
    if (error)
        *error = ELOOP;
    return QString();
}

bool WholeFile::open(OpenMode mode)
{
    if (isOpen() || m_target.isEmpty() || (mode & (ReadOnly | Append)) || !(mode & WriteOnly))
        return false;
    m_error = 0;
    m_size = 0;
    m_synced = false;
    m_unnamed = false;
    int refused = 0;
    // In the program's own folder the entry itself is replaced: a link there is never followed,
    // neither at its name nor at a folder on its way.
    const bool entry = inOwnFolder(m_target);
    const QString target = landing(m_target, &refused);
    if (target.isEmpty())
        return fail(refused);
    m_target = target;
    const QByteArray native = QFile::encodeName(m_target);
    const QByteArray folder = openableFolder(native);
    struct stat earlier = {};
    const bool hadEarlier =
        (entry ? ::lstat(native.constData(), &earlier) : ::stat(native.constData(), &earlier)) == 0 &&
        S_ISREG(earlier.st_mode);
    // A file its owner made read-only stays so; the system would refuse writing into it too.
    if (hadEarlier &&
        ((earlier.st_mode & 0222) == 0 || (::access(native.constData(), W_OK) != 0 && errno == EACCES)))
        return fail(EACCES);
    sweepOnce(folder);
    if (canLinkUnnamed()) {
        m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_unnamed = true;
            ::flock(m_fd, LOCK_EX | LOCK_NB); // held by the file when it gets a hidden name
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return fail(errno);
        }
    }
    if (m_fd < 0 && !makeNamed(folderOf(native), native.mid(folderOf(native).size())))
        return false;
    if (hadEarlier)
        ::fchmod(m_fd, earlier.st_mode & 07777);
    return QIODevice::open(WriteOnly | Unbuffered);
}

bool WholeFile::makeNamed(const QByteArray &folder, const QByteArray &name)
{
    const FolderLock held(openableFolder(folder + name), LOCK_SH);
    for (int attempt = 0; attempt < 64 && m_fd < 0; ++attempt) {
        m_hidden = hiddenName(folder, name);
        m_fd = ::open(m_hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int error = errno;
        m_hidden.clear();
        return fail(error);
    }
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    return true;
}

bool WholeFile::fail(int error)
{
    if (m_error == 0) {
        m_error = error ? error : EIO;
        setErrorString(QString::fromLocal8Bit(strerror(m_error)));
        WriteWatch::report(m_target, m_error);
    }
    dropHidden();
    return false;
}

void WholeFile::dropHidden()
{
    // Closed before its name goes: a share may refuse to delete a file still open (Samba through
    // FUSE). The folder's lock keeps a sweep away meanwhile.
    if (!m_hidden.isEmpty()) {
        const FolderLock held(openableFolder(m_hidden), LOCK_SH);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        ::unlink(m_hidden.constData());
    }
    m_hidden.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_synced = false;
    m_unnamed = false;
}

qint64 WholeFile::readData(char *, qint64)
{
    return -1;
}

qint64 WholeFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || m_error != 0 || m_synced)
        return -1;
    const qint64 at = pos();
    qint64 done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(m_fd, data + done, size_t(qMin<qint64>(size - done, 1 << 30)), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing and says nothing is a full disk all the same.
            fail(n < 0 ? errno : ENOSPC);
            return -1;
        }
        done += n;
    }
    m_size = qMax(m_size, at + done);
    return done;
}

bool WholeFile::finish()
{
    if (m_synced)
        return true;
    if (m_fd < 0 || m_error != 0)
        return fail(m_error);
    SyncBatch *batch = SyncBatch::current();
    if (!batch) {
        while (::fsync(m_fd) != 0) {
            if (errno != EINTR)
                return fail(errno);
        }
    } else if (batch->kind() == SyncBatch::Lasting) {
        struct stat info = {};
        if (::fstat(m_fd, &info) == 0)
            batch->note(openableFolder(QFile::encodeName(m_target)), info.st_dev);
    }
    m_synced = true;
    return true;
}

bool WholeFile::commit()
{
    if (!isOpen())
        return false;
    if (!finish()) {
        QIODevice::close();
        return false;
    }
    const QByteArray target = QFile::encodeName(m_target);
    const QByteArray folder = folderOf(target);
    int error = 0;
    if (m_unnamed) {
        // Straight to its name when that is free; over an earlier file, through a hidden name
        // (the file's lock keeps a sweep away from it), as only a rename replaces atomically.
        const QByteArray entry = "/proc/self/fd/" + QByteArray::number(m_fd);
        if (::linkat(AT_FDCWD, entry.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) != 0)
            error = errno;
        for (int attempt = 0; error == EEXIST && attempt < 64; ++attempt) {
            const QByteArray hidden = hiddenName(folder, target.mid(folder.size()));
            if (::linkat(AT_FDCWD, entry.constData(), AT_FDCWD, hidden.constData(), AT_SYMLINK_FOLLOW) != 0) {
                error = errno; // another try on a name taken
                continue;
            }
            m_hidden = hidden;
            error = ::rename(hidden.constData(), target.constData()) == 0 ? 0 : errno;
            break;
        }
    } else {
        const FolderLock held(openableFolder(target), LOCK_SH);
        const int fd = m_fd;
        m_fd = -1;
        error = closeChecked(fd);
        if (!error && ::rename(m_hidden.constData(), target.constData()) != 0)
            error = errno;
    }
    if (error) {
        fail(error);
        QIODevice::close();
        return false;
    }
    m_hidden.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_synced = false;
    m_unnamed = false;
    QIODevice::close();
    // The file is whole and in place; the folder's sync only makes its new name last.
    if (!SyncBatch::current())
        syncFolder(QFile::decodeName(openableFolder(target)));
    return true;
}

bool WholeFile::newFileStatus(struct stat &info) const
{
    return m_fd >= 0 && ::fstat(m_fd, &info) == 0;
}

int WholeFile::openNewFile() const
{
    // The file is open for writing only, and may have no name: the system's link to the
    // descriptor opens it anew.
    if (m_fd < 0)
        return -1;
    return ::open(QByteArray("/proc/self/fd/" + QByteArray::number(m_fd)).constData(), O_RDONLY | O_CLOEXEC);
}

void WholeFile::cancelWriting()
{
    dropHidden();
    if (isOpen())
        QIODevice::close();
}

void WholeFile::close()
{
    cancelWriting();
}

bool WholeFile::writeFile(const QString &path, const QByteArray &bytes)
{
    WholeFile file(path);
    return file.open(WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool WholeFile::copyFrom(const QString &from, const CopyProgress &going)
{
    // Only a regular file is read: a pipe or a device could block or never end.
    const QByteArray source = QFile::encodeName(from);
    const int in = ::open(source.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info = {};
    if (in < 0 || ::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = in < 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        if (in >= 0)
            ::close(in);
        WriteWatch::report(from, error);
        return false;
    }
    bool ok = isOpen();
    QByteArray buffer(CopyStep, Qt::Uninitialized);
    qint64 copied = 0;
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            WriteWatch::report(from, errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            ok = write(buffer.constData(), n) == n;
            copied += n;
            if (ok && going && !going(copied))
                ok = false;
        }
    }
    ::close(in);
    return ok;
}

bool WholeFile::copyFile(const QString &from, const QString &to, const CopyProgress &going)
{
    WholeFile out(to);
    return out.open(WriteOnly) && out.copyFrom(from, going) && out.commit();
}

bool WholeFile::syncFolder(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result = 0;
    while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    // Some file systems cannot sync a folder; their names are as lasting as they can be.
    const bool ok = result == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

void WholeFile::sweep(const QString &folder)
{
    const FolderLock held(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder), LOCK_EX);
    if (held.fd() < 0)
        return;
    const int listing = ::dup(held.fd());
    DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (!isHiddenName(entry->d_name))
            continue;
        int fd = ::openat(held.fd(), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            fd = ::openat(held.fd(), entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info = {};
        struct stat named = {};
        // A plain file free of a writer's lock, and still the one of that name, whoever the
        // disk shows as its owner (a share may show every file as another user's).
        const bool killed = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                            ::fstatat(held.fd(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                            named.st_ino == info.st_ino && named.st_dev == info.st_dev;
        // Closed before it goes (a share may refuse to delete a file still open); the folder's
        // lock keeps every writer from the name meanwhile.
        ::close(fd);
        if (killed)
            ::unlinkat(held.fd(), entry->d_name, 0);
    }
    ::closedir(dir);
}

SyncBatch::SyncBatch(Kind kind) : m_outer(innermostBatch), m_kind(kind)
{
    innermostBatch = this;
}

SyncBatch::~SyncBatch()
{
    if (m_kind == Lasting)
        sync();
    innermostBatch = m_outer;
}

SyncBatch *SyncBatch::current()
{
    return innermostBatch;
}

void SyncBatch::note(const QByteArray &folder, dev_t device)
{
    if (m_kind != Lasting || m_devices.contains(device))
        return;
    // The folder is held open: a syncfs reaches its file system even after it was removed.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    m_devices.insert(device);
    m_folders << Folder{QFile::decodeName(folder), fd};
}

void SyncBatch::drop()
{
    for (const Folder &folder : std::as_const(m_folders))
        ::close(folder.fd);
    m_folders.clear();
    m_devices.clear();
}

bool SyncBatch::sync()
{
    bool ok = true;
    for (const Folder &folder : std::as_const(m_folders)) {
        if (::syncfs(folder.fd) != 0) {
            WriteWatch::report(folder.path, errno);
            ok = false;
        }
        ::close(folder.fd);
    }
    m_folders.clear();
    m_devices.clear();
    return ok;
}
