#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QTest>

#include <utility>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A small file system of a test's own, to fill at a chosen point of a write: a tmpfs mounted in a
// user and mount namespace private to the test process, as `unshare -Urm` gives one. The process
// enters its namespace before anything else runs (a test class's initMain() calls enter()), since
// the system lets only a process of one thread do so. Where the system allows no such namespace
// the full-disk cases skip and say why (refusal()).
namespace SmallDisk {

inline QString &refusalText()
{
    static QString text = QStringLiteral("the test did not ask for a namespace of its own");
    return text;
}

// Why there is no small file system here; empty when there is.
inline QString refusal()
{
    return refusalText();
}

inline bool writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Puts this process into a user and mount namespace of its own, the user keeping its ids.
inline void enter()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        refusalText() = QStringLiteral("no namespace of its own: ") + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    if (!writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
        !writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1") ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        refusalText() = QStringLiteral("no mounts of its own: ") + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    refusalText().clear();
}

inline qint64 freeBytes(const QString &folder)
{
    struct statvfs s = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

// A tmpfs of the given size at folder (an empty folder), taken away when this goes.
class Mount
{
public:
    static constexpr qint64 Page = 4096;

    Mount(const QString &folder, qint64 bytes) : m_folder(folder)
    {
        if (!refusal().isEmpty())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = ::mount("quendal-small", QFile::encodeName(folder).constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~Mount()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;

    bool isMounted() const { return m_mounted; }

    // Fills the file system with the file "filler" until room bytes (whole pages) stay free.
    bool leaveRoom(qint64 room)
    {
        room = qMax<qint64>(0, room) / Page * Page;
        const qint64 fill = freeBytes(m_folder) - room;
        if (fill < 0)
            return false;
        QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray chunk(64 * 1024, 'f');
        for (qint64 left = fill; left > 0; left -= chunk.size()) {
            if (filler.write(chunk.constData(), qMin<qint64>(left, chunk.size())) < 0)
                return false;
        }
        return filler.flush() && freeBytes(m_folder) == room;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

// Bytes that differ from place to place and compress poorly, as a recording's do; seed makes
// another such run.
inline QByteArray unevenBytes(qsizetype size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7919 + seed * 31 + i / 251) % 251);
    return bytes;
}

// A picture of that size whose pixels all differ from their neighbours, as a photo's do: its
// file is about as large as its pixels.
inline QImage unevenPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x * 5 + y * 71) % 256));
    }
    return picture;
}

// Bytes a file of size bytes takes on the small file system.
inline qint64 pages(qint64 bytes)
{
    return (bytes + Mount::Page - 1) / Mount::Page * Mount::Page;
}

// Every file below folder (hidden ones too, not the filler), by its path inside folder, with its
// bytes; a folder is listed with a final "/" and no bytes.
inline QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir top(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = top.relativeFilePath(path);
        if (name == QLatin1String("filler"))
            continue;
        if (it.fileInfo().isDir()) {
            files.insert(name + QLatin1Char('/'), QByteArray());
            continue;
        }
        QFile f(path);
        files.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)"));
    }
    return files;
}

// The room an export into a folder takes beyond its files while it puts them in place: the list
// of what it moves, in its private folder.
constexpr qint64 InstallListBytes = Mount::Page;

// The bytes a tree of files takes on the small file system.
inline qint64 treeBytes(const QMap<QString, QByteArray> &files)
{
    qint64 total = 0;
    for (const QByteArray &bytes : files)
        total += pages(bytes.size());
    return total;
}

// Where a write meets the full disk: at once, halfway, before its last buffered chunk (16 KB, as
// QSaveFile keeps one), inside that chunk, or not at all (the room it needs and no more).
// Exports whose bytes vary a little from run to run (a time, a compressed time) are measured
// from another run: their "inside" case may then fit after all.
enum Point { NoRoom, Half, BeforeLastChunk, InsideLastChunk, Enough };

inline QList<std::pair<const char *, Point>> points()
{
    return {{"no room", NoRoom},
            {"half", Half},
            {"before the last chunk", BeforeLastChunk},
            {"inside the last chunk", InsideLastChunk},
            {"enough", Enough}};
}

// The rows of a test over the points alone, in a column "point".
inline void pointRows()
{
    QTest::addColumn<int>("point");
    for (const auto &[name, point] : points())
        QTest::newRow(name) << int(point);
}

// The room to leave for a write of needed bytes (whole pages) to meet the disk's end at point.
inline qint64 roomAt(Point point, qint64 needed)
{
    switch (point) {
    case NoRoom:
        return 0;
    case Half:
        return needed / 2;
    case BeforeLastChunk:
        return qMax<qint64>(0, needed - 16 * 1024);
    case InsideLastChunk:
        return qMax<qint64>(0, needed - Mount::Page);
    case Enough:
        return needed;
    }
    return needed;
}

// What a write that made the files of reference (paths inside the small disk) left: with done,
// those files over the earlier ones (before), the same bytes or, where bytes vary from run to
// run, as many give or take a few; without, everything as before. Empty when so, else what
// differs.
inline QString outcomeProblem(bool done, bool sameBytes, const QMap<QString, QByteArray> &before,
                              const QMap<QString, QByteArray> &reference,
                              const QMap<QString, QByteArray> &after)
{
    QMap<QString, QByteArray> expected = before;
    if (done) {
        for (auto it = reference.cbegin(); it != reference.cend(); ++it)
            expected.insert(it.key(), it.value());
    }
    if (expected.keys() != after.keys())
        return QStringLiteral("files: ") + after.keys().join(QLatin1Char(' ')) +
               QStringLiteral(" instead of ") + expected.keys().join(QLatin1Char(' '));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QByteArray &got = after.value(it.key());
        const bool varies = done && !sameBytes && reference.contains(it.key());
        if (varies ? qAbs(got.size() - it.value().size()) > 64 : got != it.value())
            return it.key() +
                   QStringLiteral(": %1 bytes instead of %2").arg(got.size()).arg(it.value().size());
    }
    return QString();
}

} // namespace SmallDisk

// Skips the test function where the system allows no small file system, saying why.
#define SKIP_WITHOUT_SMALL_DISK()                                                                            \
    do {                                                                                                     \
        if (!SmallDisk::refusal().isEmpty())                                                                 \
            QSKIP(qPrintable(SmallDisk::refusal()));                                                         \
    } while (false)
