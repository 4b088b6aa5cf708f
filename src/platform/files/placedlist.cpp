#include "placedlist.h"

#include "exportfolder.h"
#include "pathutils.h"

#include <QDir>
#include <QFile>

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
constexpr qsizetype DigestBytes = crypto_generichash_BYTES; // 32

QByteArray textOf(const QString &text)
{
    return QFile::encodeName(text).toPercentEncoding("/");
}

QString textFrom(const QByteArray &field)
{
    return field.isEmpty() ? QString() : QFile::decodeName(QByteArray::fromPercentEncoding(field));
}

QByteArray idText(const PlacedList::Id &id)
{
    return QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode) + ' ' +
           QByteArray::number(id.size) + ' ' + QByteArray::number(id.seconds) + ' ' +
           QByteArray::number(id.nanoseconds);
}

bool parseNumber(const QByteArray &field, qint64 &value)
{
    // Digits only: no sign, no space, nothing the number reader would pass over.
    if (field.isEmpty() || field.size() > 20 ||
        !std::all_of(field.cbegin(), field.cend(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    bool ok = false;
    value = qint64(field.toULongLong(&ok));
    return ok && value >= 0;
}

bool parseId(const QList<QByteArray> &fields, qsizetype at, PlacedList::Id &id)
{
    qint64 values[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (!parseNumber(fields.at(at + i), values[i]))
            return false;
    }
    id = {quint64(values[0]), quint64(values[1]), values[2], values[3], values[4], {}};
    return true;
}

bool parseDigest(const QByteArray &field, QByteArray &digest)
{
    if (field.size() != 2 * DigestBytes || !std::all_of(field.cbegin(), field.cend(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }))
        return false;
    digest = QByteArray::fromHex(field);
    return true;
}

PlacedList::Id idOf(const struct stat &info)
{
    return {quint64(info.st_dev),        quint64(info.st_ino),         qint64(info.st_size),
            qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec), {}};
}

std::atomic<qint64> readTotal{0};

bool sameContentStatus(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}
} // namespace

QByteArray PlacedList::bytes() const
{
    QByteArray bytes = QByteArray(Header) + '\n';
    if (hasOwn)
        bytes += "own " + idText(ownId) + ' ' + ownId.digest.toHex() + ' ' + textOf(own) + '\n';
    if (!main.isEmpty())
        bytes += "main " + textOf(main) + '\n';
    for (const Entry &beside : besides)
        bytes += "beside " + idText(beside.id) + ' ' + textOf(beside.name) + '\n';
    for (const Entry &folder : folders)
        bytes += "folder " + idText(folder.id) + ' ' + textOf(folder.name) + '\n';
    for (const Entry &file : files)
        bytes += (file.added ? "added " : "file ") + idText(file.id) + ' ' + file.id.digest.toHex() + ' ' +
                 textOf(file.name) + '\n';
    return bytes;
}

PlacedList::Read PlacedList::read(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    struct stat there = {};
    if (::lstat(QFile::encodeName(path).constData(), &there) != 0 && errno == ENOENT)
        return Read::Missing;
    if (!OpenRegularFile(file) || file.size() > maxBytes)
        return Read::Unreadable;
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes || !bytes.endsWith('\n'))
        return Read::Unreadable;
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // after the final line break
    if (lines.isEmpty() ||
        (lines.first() != Header && lines.first() != SecondHeader && lines.first() != EarlierHeader))
        return Read::Unreadable;
    // The earliest form: no digests, and beside lines without identity.
    const bool earlier = lines.first() == EarlierHeader;
    const qsizetype withDigest = earlier ? 7 : 8;
    *this = PlacedList();
    form = earlier ? 1 : lines.first() == SecondHeader ? 2 : Form;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        const QByteArray &kind = fields.first();
        Entry entry;
        if (kind == "own" && fields.size() == withDigest && !hasOwn) {
            own = textFrom(fields.last());
            hasOwn = parseId(fields, 1, ownId) && (earlier || parseDigest(fields.at(6), ownId.digest)) &&
                     isPath(own);
            if (!hasOwn)
                return Read::Unreadable;
        } else if (kind == "main" && fields.size() == 2 && main.isEmpty()) {
            main = textFrom(fields.at(1));
            if (!isPath(main))
                return Read::Unreadable;
        } else if (kind == "beside" && fields.size() == (earlier ? 2 : 7)) {
            entry.name = textFrom(fields.last());
            entry.hasId = !earlier;
            if ((!earlier && !parseId(fields, 1, entry.id)) || !isPath(entry.name))
                return Read::Unreadable;
            besides << entry;
        } else if (kind == "folder" && fields.size() == 7) {
            entry.name = textFrom(fields.at(6));
            if (!parseId(fields, 1, entry.id) || !isName(entry.name))
                return Read::Unreadable;
            folders << entry;
        } else if ((kind == "file" || (kind == "added" && form >= 3)) && fields.size() == withDigest) {
            entry.name = textFrom(fields.last());
            entry.added = kind == "added";
            if (!parseId(fields, 1, entry.id) || (!earlier && !parseDigest(fields.at(6), entry.id.digest)) ||
                !isName(entry.name))
                return Read::Unreadable;
            files << entry;
        } else {
            return Read::Unreadable;
        }
    }
    return Read::Read;
}

bool PlacedList::fileId(const QString &path, Id &id)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = fileIdOf(fd, id);
    ::close(fd);
    return read;
}

qint64 PlacedList::bytesRead()
{
    return readTotal;
}

bool PlacedList::fileIdOf(int fd, Id &id)
{
    static const bool ready = sodium_init() >= 0;
    struct stat before = {};
    if (!ready || ::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, DigestBytes);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer.data(), size_t(buffer.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(buffer.constData()),
                                  quint64(got));
        at += got;
        readTotal += got;
    }
    // A file written to while it was read has no one content.
    struct stat after = {};
    if (::fstat(fd, &after) != 0 || !sameContentStatus(before, after))
        return false;
    id = idOf(after);
    id.digest.resize(DigestBytes);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(id.digest.data()), DigestBytes);
    return true;
}

PlacedList::Owner PlacedList::ownerOfFile(const QString &path, const Id &id, struct stat *seen)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? Owner::Nothing : Owner::Unknown;
    if (seen)
        *seen = info;
    // Another size is another content. The time decides nothing: some file systems stamp a time
    // on every rename (FAT through FUSE), and a rewrite may keep it. Neither the device nor the
    // inode proves whose the file is: FAT, exFAT, FUSE and network file systems number their files
    // anew at each mount, under the same device number, and a copy that kept the time is another
    // inode holding the same. What the file holds decides.
    if (!S_ISREG(info.st_mode) || info.st_size != id.size)
        return Owner::User;
    if (id.digest.isEmpty())
        return Owner::Unknown; // a list of the earlier form: a rewrite that kept the size passes
    Id read;
    if (!fileId(path, read))
        return Owner::Unknown;
    if (read.size != id.size)
        return Owner::User; // written to a moment ago
    return read.digest == id.digest ? Owner::Export : Owner::User;
}

bool PlacedList::sameEntry(const QString &path, const struct stat &seen, const Id &id)
{
    struct stat now = {};
    if (::lstat(QFile::encodeName(path).constData(), &now) != 0 || !S_ISREG(now.st_mode) ||
        now.st_dev != seen.st_dev || now.st_ino != seen.st_ino || now.st_size != seen.st_size)
        return false;
    if (now.st_mtim.tv_sec == seen.st_mtim.tv_sec && now.st_mtim.tv_nsec == seen.st_mtim.tv_nsec)
        return true;
    // A time moved by the rename itself, or a write meanwhile: what it holds tells.
    Id read;
    return !id.digest.isEmpty() && fileId(path, read) && read.size == id.size && read.digest == id.digest;
}

bool PlacedList::folderId(const QString &path, Id &id)
{
    struct statx info = {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0 ||
        !S_ISDIR(info.stx_mode))
        return false;
    id = Id();
    id.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    id.inode = info.stx_ino;
    if (info.stx_mask & STATX_BTIME) {
        id.seconds = info.stx_btime.tv_sec;
        id.nanoseconds = info.stx_btime.tv_nsec;
    }
    return true;
}

PlacedList::Owner PlacedList::ownerOfFolder(const QString &path, const Id &id)
{
    Id now;
    if (!folderId(path, now)) {
        struct stat info = {};
        return ::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT ? Owner::Nothing
                                                                                           : Owner::User;
    }
    // The birth time keeps a new folder that reuses the inode apart, and outlives a remount that
    // numbers the folders anew.
    const bool born = id.seconds != 0 || id.nanoseconds != 0;
    const bool bornNow = now.seconds != 0 || now.nanoseconds != 0;
    if (born && bornNow)
        return now.seconds == id.seconds && now.nanoseconds == id.nanoseconds ? Owner::Export : Owner::User;
    // Without it only the same inode on the same device tells, and another proves nothing.
    return now.device == id.device && now.inode == id.inode ? Owner::Export : Owner::Unknown;
}

namespace {
constexpr char MadeStart[] = "made ";
} // namespace

QByteArray PlacedList::madeLine(const Entry &folder)
{
    return MadeStart + idText(folder.id) + ' ' + textOf(folder.name);
}

bool PlacedList::isMadeLine(const QByteArray &line)
{
    return line.startsWith(MadeStart);
}

bool PlacedList::parseMadeLine(const QByteArray &line, Entry &folder)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 7 || fields.first() != "made" || !parseId(fields, 1, folder.id))
        return false;
    folder.name = textFrom(fields.at(6));
    return isPath(folder.name);
}

bool PlacedList::isName(const QString &name)
{
    if (name.isEmpty() || name.size() > MaxPath || name.startsWith(QLatin1Char('/')) ||
        name.contains(QChar(0)))
        return false;
    const QList<QStringView> parts = QStringView(name).split(u'/');
    return std::none_of(parts.cbegin(), parts.cend(), [](QStringView part) {
        return part.isEmpty() || part == u"." || part == u".." ||
               part.startsWith(QLatin1String(ExportFolder::StagingPrefix), Qt::CaseInsensitive);
    });
}

bool PlacedList::isPath(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) && path.size() <= MaxPath && !path.contains(QChar(0)) &&
           QDir::cleanPath(path) == path;
}
