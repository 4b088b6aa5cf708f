#include "wholefile.h"

#include "writewatch.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The folder part of a native path, with its "/", or nothing for a bare name.
QByteArray folderOf(const QByteArray &native)
{
    return native.left(native.lastIndexOf('/') + 1);
}

int closeChecked(int fd)
{
    // After close() the descriptor is gone even when it reports EINTR; a retry could close
    // another thread's file.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}
} // namespace

WholeFile::WholeFile(const QString &path) : m_target(path) {}

WholeFile::~WholeFile()
{
    cancelWriting();
}

bool WholeFile::open(OpenMode mode)
{
    if (isOpen() || m_target.isEmpty() || (mode & (ReadOnly | Append)) || !(mode & WriteOnly))
        return false;
    // The file a link leads to is the one replaced; the link stays.
    QFileInfo info(m_target);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops) {
        m_target = info.symLinkTarget();
        info = QFileInfo(m_target);
    }
    const QByteArray native = QFile::encodeName(m_target);
    const QByteArray folder = folderOf(native);
    // Short enough for any name's limit, whatever the target's length.
    const QByteArray stem = folder + '.' + native.mid(folder.size()).left(120) + '.';
    struct stat earlier = {};
    const bool hadEarlier = ::stat(native.constData(), &earlier) == 0 && S_ISREG(earlier.st_mode);
    m_error = 0;
    m_size = 0;
    m_finished = false;
    for (int attempt = 0; attempt < 64 && m_fd < 0; ++attempt) {
        m_hidden = stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        m_fd = ::open(m_hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int error = errno;
        m_hidden.clear();
        return fail(error);
    }
    if (hadEarlier)
        ::fchmod(m_fd, earlier.st_mode & 07777);
    return QIODevice::open(WriteOnly | Unbuffered);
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
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_hidden.isEmpty())
        ::unlink(m_hidden.constData());
    m_hidden.clear();
    m_finished = false;
}

qint64 WholeFile::readData(char *, qint64)
{
    return -1;
}

qint64 WholeFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || m_error != 0)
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
    if (m_finished)
        return true;
    if (m_fd < 0 || m_error != 0)
        return fail(m_error);
    while (::fsync(m_fd) != 0) {
        if (errno != EINTR)
            return fail(errno);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (const int error = closeChecked(fd))
        return fail(error);
    m_finished = true;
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
    if (::rename(m_hidden.constData(), target.constData()) != 0) {
        fail(errno);
        QIODevice::close();
        return false;
    }
    m_hidden.clear();
    m_finished = false;
    QIODevice::close();
    // The file is whole and in place; the folder's sync only makes its new name last.
    syncFolder(QFile::decodeName(folderOf(target)));
    return true;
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

bool WholeFile::copyFile(const QString &from, const QString &to)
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
    WholeFile out(to);
    bool ok = out.open(WriteOnly);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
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
            ok = out.write(buffer.constData(), n) == n;
        }
    }
    ::close(in);
    return ok && out.commit();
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
