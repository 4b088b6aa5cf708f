#include "pathutils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocale>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString GetExtension(const QString &fileName)
{
    // The file name's own extension: a dot in a folder name is none of it.
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QString();
    return name.mid(dot).toLower();
}

QString GetFileNamePart(const QString &path, bool keepExtension, bool lowerCase, bool keepFolder)
{
    // Positions are 1-based as in the original helper: start is the last separator, end the last dot.
    const qsizetype start = keepFolder ? 0 : path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype end = keepExtension ? path.size() + 1 : path.lastIndexOf(QLatin1Char('.')) + 1;
    QString part;
    if (start < end && start >= 0 && end > 0)
        part = path.mid(start, end - start - 1);
    return lowerCase ? part.toLower() : part;
}

QString GetParentFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QString();
    return path.left(slash);
}

QString GetFilename(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString SafeFileName(const QString &text)
{
    // Letters, digits and marks of every script stay, so that a set named in Persian keeps its
    // name; punctuation, separators and anything a file system could read as syntax go.
    QString out = text.toLower();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const char16_t u = c.unicode();
        char32_t code = u;
        const bool pair = c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate();
        if (pair)
            code = QChar::surrogateToUcs4(c, out.at(i + 1));
        const bool keep = u == ' ' || u == '{' || u == '}' || u == '<' || u == '=' || u == '>' || u == '[' ||
                          u == ']' || u == '_' || u == 0x200C // the zero-width non-joiner of Persian words
                          || QChar::isLetterOrNumber(code) || QChar::isMark(code);
        if (pair) {
            if (!keep) {
                out[i] = QLatin1Char('_');
                out[i + 1] = QLatin1Char('_');
            }
            ++i;
        } else if (!keep) {
            out[i] = QLatin1Char('_');
        }
    }
    return out;
}

QString FileNameDate(const QDate &day, QChar slashAs)
{
    return QLocale::system().toString(day, QLocale::ShortFormat).replace(QLatin1Char('/'), slashAs);
}

QString FileNameDate(const QDateTime &moment, const QString &pattern)
{
    return QLocale::system().toString(moment, pattern);
}

QString GetTempFolder()
{
    QString t = QDir::tempPath();
    if (!t.endsWith(QLatin1Char('/')))
        t += QLatin1Char('/');
    return t;
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

bool IsSpecialFile(const QString &path)
{
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.exists() && !fi.isFile();
}

bool OpenRegularFile(QFile &file, QIODevice::OpenMode extra)
{
    const QByteArray name = QFile::encodeName(file.fileName());
    struct stat st = {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Without O_NONBLOCK a pipe that took the file's place would hold open() until a writer came.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool OpenBoundedFile(QFile &file, qint64 maxBytes, QIODevice::OpenMode extra)
{
    if (!OpenRegularFile(file, extra))
        return false;
    // Asked of the open file: what stands at the name now may not be what was looked at before.
    if (maxBytes < 0 || file.size() > maxBytes) {
        file.close();
        return false;
    }
    return true;
}

QByteArray ReadBoundedFile(const QString &path, qint64 maxBytes, bool *ok)
{
    if (ok)
        *ok = false;
    QFile file(path);
    if (path.isEmpty() || !OpenBoundedFile(file, maxBytes))
        return QByteArray();
    // Never past the bound, should the file grow while it is read.
    QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        return QByteArray();
    if (ok)
        *ok = true;
    return bytes;
}

bool IsBareFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    }
    return !name.contains(QLatin1String(".."));
}

QString NewGuid()
{
    // One generator for the whole process, seeded once: a bulk import never draws two equal ids.
    static QRandomGenerator generator = QRandomGenerator::securelySeeded();
    QString id(16, Qt::Uninitialized);
    for (QChar &c : id)
        c = QChar(char16_t(u'A' + generator.bounded(26)));
    return id;
}

bool IsGuid(const QString &text)
{
    if (text.size() != 16)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < u'A' || c.unicode() > u'Z')
            return false;
    }
    return true;
}

QString ToSlashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

namespace {
// Deeper folders than this are left: no folder the program cleans goes so deep, and each level
// holds a descriptor.
constexpr int MaxRemovedDepth = 128;

// Empties the folder open at fd, entry by entry through the descriptor, so that no name on the
// way can be swapped for a link meanwhile; last goes once the rest has, and keep stays. False when
// anything else stays.
bool emptyFolderAt(int fd, int depth, const QByteArray &last, const QByteArray &keep = QByteArray())
{
    const int listing = ::dup(fd);
    DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && name != last && (keep.isEmpty() || name != keep))
            names << name;
    }
    ::closedir(dir);
    bool emptied = true;
    for (const QByteArray &name : std::as_const(names)) {
        struct stat info = {};
        if (::fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            emptied = emptied && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            if (::unlinkat(fd, name.constData(), 0) != 0 && errno != ENOENT)
                emptied = false;
            continue;
        }
        const int inner = depth < MaxRemovedDepth ? ::openat(fd, name.constData(),
                                                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                                  : -1;
        const bool innerEmptied = inner >= 0 && emptyFolderAt(inner, depth + 1, QByteArray());
        if (inner >= 0)
            ::close(inner);
        if (!innerEmptied || ::unlinkat(fd, name.constData(), AT_REMOVEDIR) != 0)
            emptied = false;
    }
    if (emptied && !last.isEmpty() && ::unlinkat(fd, last.constData(), 0) != 0 && errno != ENOENT)
        emptied = false;
    return emptied;
}
} // namespace

namespace {
// The folder at path, opened without following a link there; -1 when none stands there.
int openFolderAt(const QString &path, QByteArray &native)
{
    native = QFile::encodeName(path);
    // A final "/" would have the system follow a link at the name.
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    if (native.isEmpty())
        return -1;
    return ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}
} // namespace

bool EmptyFolder(const QString &path, const QString &keep)
{
    QByteArray native;
    const int fd = openFolderAt(path, native);
    if (fd < 0)
        return false;
    const bool emptied = emptyFolderAt(fd, 0, QByteArray(), QFile::encodeName(keep));
    ::close(fd);
    return emptied;
}

bool NoLinkOnTheWay(const QString &folder, const QString &name)
{
    const qsizetype last = name.lastIndexOf(QLatin1Char('/'));
    for (qsizetype at = name.indexOf(QLatin1Char('/')); at >= 0 && at <= last;
         at = name.indexOf(QLatin1Char('/'), at + 1)) {
        struct stat info = {};
        if (::lstat(QFile::encodeName(folder + name.left(at)).constData(), &info) == 0 &&
            !S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

bool IsRenameFlagRefused(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool RenameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (!IsRenameFlagRefused(errno))
        return false;
    struct stat info = {};
    if (::lstat(source.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        // A second name fails where anything stands, in one step; the first then goes.
        if (::link(source.constData(), target.constData()) == 0) {
            if (::unlink(source.constData()) != 0) {
                const int error = errno;
                ::unlink(target.constData()); // the file keeps its first name
                errno = error;
                return false;
            }
            return true;
        }
        if (errno == EEXIST)
            return false;
        // No links on this file system (FAT, exFAT): the name is checked, then taken.
    }
    struct stat there = {};
    if (::lstat(target.constData(), &there) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    return ::rename(source.constData(), target.constData()) == 0;
}

bool RemoveTree(const QString &path, const QString &last)
{
    QByteArray native = QFile::encodeName(path);
    // A final "/" would have the system follow a link at the name.
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    if (native.isEmpty())
        return false;
    struct stat info = {};
    if (::lstat(native.constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISLNK(info.st_mode))
        return ::unlink(native.constData()) == 0 || errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return false; // no folder: nothing of what was to go
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool emptied = emptyFolderAt(fd, 0, QFile::encodeName(last));
    ::close(fd);
    return emptied && (::rmdir(native.constData()) == 0 || errno == ENOENT);
}
