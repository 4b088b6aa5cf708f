#include "exportfolder.h"

#include "lockedfolder.h"
#include "pathutils.h"
#include "wholefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
// A rename that also moves a link itself (QFile::rename will not take a dangling one) and never
// copies; a failure reaches the write watch, except EXDEV, which the caller deals with (errno
// tells it).
bool renameEntry(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const int error = errno;
    if (error != EXDEV)
        WriteWatch::report(to, error);
    errno = error;
    return false;
}

bool standsThere(const QFileInfo &info)
{
    return info.exists() || info.isSymLink();
}

// The status of what stands at path: the name itself, not where a link there leads.
bool statusAt(const QString &path, struct stat &info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool nothingAt(const QString &path)
{
    struct stat info = {};
    return !statusAt(path, info) && errno == ENOENT;
}

// Where a folder lies: its file system, and the mount it is reached through (a folder of the
// same file system bound elsewhere is another mount). A rename crosses neither.
struct MountKey
{
    quint64 device = 0;
    quint64 mount = 0;

    bool operator==(const MountKey &) const = default;
};

bool mountOf(const QString &path, MountKey &key)
{
    struct statx info = {};
    unsigned int wanted = STATX_BASIC_STATS;
#ifdef STATX_MNT_ID
    wanted |= STATX_MNT_ID;
#endif
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, wanted, &info) != 0)
        return false;
    key.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    key.mount = 0;
#ifdef STATX_MNT_ID
    if (info.stx_mask & STATX_MNT_ID)
        key.mount = info.stx_mnt_id;
#endif
    return true;
}

// What tells a file the export put in place from any other: its device and inode, which a rename
// keeps, and its size and time, which a write changes.
struct PlacedId
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;

    bool operator==(const PlacedId &) const = default;
};

PlacedId placedIdOf(const struct stat &info)
{
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
            qint64(info.st_mtim.tv_nsec)};
}

// Whether the very file an install put at path stands there still, unchanged.
bool isPlacedFile(const QString &path, const PlacedId &id)
{
    struct stat info = {};
    return statusAt(path, info) && S_ISREG(info.st_mode) && placedIdOf(info) == id;
}

// What tells a folder an install made from any other: its device, inode and birth time (its size
// and time change with what is put into it; the birth time keeps a new folder that reuses the
// inode apart, where the file system keeps one). False when no folder stands at path.
bool folderIdAt(const QString &path, PlacedId &id)
{
    struct statx info = {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0 ||
        !S_ISDIR(info.stx_mode))
        return false;
    id = PlacedId();
    id.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    id.inode = info.stx_ino;
    if (info.stx_mask & STATX_BTIME) {
        id.seconds = info.stx_btime.tv_sec;
        id.nanoseconds = info.stx_btime.tv_nsec;
    }
    return true;
}

// Whether the very folder an install made stands at path.
bool isPlacedFolder(const QString &path, const PlacedId &id)
{
    PlacedId now;
    return folderIdAt(path, now) && now == id;
}

// The list of what an install moves (ExportFolder::PlacedName), in each private folder from
// before the first move until the folder goes; after a header line, one line each:
//   own <id> <path>              the export's own file, as it stands once committed
//   main <path>                  (in a private folder beside the export's) the export's
//   beside <path>                (in the export's) a private folder beside it on another disk
//   folder <id> <name>           a folder the install made (its size 0, its birth for time)
//   file <id> <name>             a file it puts in place, its earlier one under .replaced/<name>
// <id> is device, inode, size, seconds and nanoseconds; a name is relative to the private
// folder's parent; names and paths are percent-encoded.
struct PlacedEntry
{
    QString name;
    PlacedId id;
};

struct PlacedList
{
    QString own;
    PlacedId ownId;
    bool hasOwn = false;
    QString main;
    QStringList besides;
    QList<PlacedEntry> folders;
    QList<PlacedEntry> files;
};

constexpr char PlacedHeader[] = "quendal-placed 1";
constexpr qsizetype MaxPlacedPath = 4096;

QByteArray placedText(const QString &text)
{
    return QFile::encodeName(text).toPercentEncoding("/");
}

QByteArray placedIdText(const PlacedId &id)
{
    return QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode) + ' ' +
           QByteArray::number(id.size) + ' ' + QByteArray::number(id.seconds) + ' ' +
           QByteArray::number(id.nanoseconds);
}

QByteArray placedBytes(const PlacedList &list)
{
    QByteArray bytes = QByteArray(PlacedHeader) + '\n';
    if (list.hasOwn)
        bytes += "own " + placedIdText(list.ownId) + ' ' + placedText(list.own) + '\n';
    if (!list.main.isEmpty())
        bytes += "main " + placedText(list.main) + '\n';
    for (const QString &beside : list.besides)
        bytes += "beside " + placedText(beside) + '\n';
    for (const PlacedEntry &folder : list.folders)
        bytes += "folder " + placedIdText(folder.id) + ' ' + placedText(folder.name) + '\n';
    for (const PlacedEntry &file : list.files)
        bytes += "file " + placedIdText(file.id) + ' ' + placedText(file.name) + '\n';
    return bytes;
}

// A name the list may give: a path inside the private folder's parent, with no step out of it
// and none into a private folder.
bool isPlacedName(const QString &name)
{
    if (name.isEmpty() || name.size() > MaxPlacedPath || name.startsWith(QLatin1Char('/')) ||
        name.contains(QChar(0)))
        return false;
    const QList<QStringView> parts = QStringView(name).split(u'/');
    return std::none_of(parts.cbegin(), parts.cend(), [](QStringView part) {
        return part.isEmpty() || part == u"." || part == u".." ||
               part.startsWith(QLatin1String(ExportFolder::StagingPrefix), Qt::CaseInsensitive);
    });
}

bool isPlacedPath(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) && path.size() <= MaxPlacedPath && !path.contains(QChar(0)) &&
           QDir::cleanPath(path) == path;
}

bool parsePlacedNumber(const QByteArray &field, qint64 &value)
{
    // Digits only: no sign, no space, nothing the number reader would pass over.
    if (field.isEmpty() || field.size() > 20 ||
        !std::all_of(field.cbegin(), field.cend(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    bool ok = false;
    value = qint64(field.toULongLong(&ok));
    return ok && value >= 0;
}

bool parsePlacedId(const QList<QByteArray> &fields, qsizetype at, PlacedId &id)
{
    qint64 values[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (!parsePlacedNumber(fields.at(at + i), values[i]))
            return false;
    }
    id = {quint64(values[0]), quint64(values[1]), values[2], values[3], values[4]};
    return true;
}

QString placedTextOf(const QByteArray &field)
{
    return field.isEmpty() ? QString() : QFile::decodeName(QByteArray::fromPercentEncoding(field));
}

enum class PlacedRead { Missing, Unreadable, Read };

// The list in the private folder (which ends with "/"). One that cannot be read whole and
// exactly is no guide to what the install did, and its folder is left as it is.
PlacedRead readPlaced(const QString &folder, PlacedList &list)
{
    QFile file(folder + QLatin1String(ExportFolder::PlacedName));
    if (nothingAt(file.fileName()))
        return PlacedRead::Missing;
    if (!OpenRegularFile(file) || file.size() > ExportFolder::MaxPlacedBytes)
        return PlacedRead::Unreadable;
    const QByteArray bytes = file.read(ExportFolder::MaxPlacedBytes + 1);
    if (bytes.size() > ExportFolder::MaxPlacedBytes || !bytes.endsWith('\n'))
        return PlacedRead::Unreadable;
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // after the final line break
    if (lines.isEmpty() || lines.first() != PlacedHeader)
        return PlacedRead::Unreadable;
    list = PlacedList();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        const QByteArray &kind = fields.first();
        PlacedEntry entry;
        if (kind == "own" && fields.size() == 7 && !list.hasOwn) {
            list.own = placedTextOf(fields.at(6));
            list.hasOwn = parsePlacedId(fields, 1, list.ownId) && isPlacedPath(list.own);
            if (!list.hasOwn)
                return PlacedRead::Unreadable;
        } else if (kind == "main" && fields.size() == 2 && list.main.isEmpty()) {
            list.main = placedTextOf(fields.at(1));
            if (!isPlacedPath(list.main))
                return PlacedRead::Unreadable;
        } else if (kind == "beside" && fields.size() == 2) {
            list.besides << placedTextOf(fields.at(1));
            if (!isPlacedPath(list.besides.last()))
                return PlacedRead::Unreadable;
        } else if ((kind == "folder" || kind == "file") && fields.size() == 7) {
            entry.name = placedTextOf(fields.at(6));
            if (!parsePlacedId(fields, 1, entry.id) || !isPlacedName(entry.name))
                return PlacedRead::Unreadable;
            (kind == "file" ? list.files : list.folders) << entry;
        } else {
            return PlacedRead::Unreadable;
        }
    }
    return PlacedRead::Read;
}

// A line of the record of installs under way for a folder an export made for its target:
// "made", its identity and its path, percent-encoded (a private folder's line is its path).
constexpr char MadeEntry[] = "made ";

QByteArray madeEntry(const PlacedEntry &folder)
{
    return MadeEntry + placedIdText(folder.id) + ' ' + placedText(folder.name);
}

bool parseMadeEntry(const QByteArray &line, PlacedEntry &folder)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 7 || fields.first() != "made" || !parsePlacedId(fields, 1, folder.id))
        return false;
    folder.name = placedTextOf(fields.at(6));
    return isPlacedPath(folder.name);
}

// Whether anything but folders is inside folder (links are not followed).
bool holdsFiles(const QString &folder)
{
    struct stat info = {};
    if (!statusAt(folder, info) || !S_ISDIR(info.st_mode))
        return false;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    return it.hasNext();
}

// Whether the export of the private folder (which ends with "/") stood: the mark its install
// writes once the export's own file is in place, or that file itself, as the list names it.
bool exportStood(const QString &folder, const PlacedList &list)
{
    struct stat mark = {};
    return statusAt(folder + QLatin1String(ExportFolder::InstalledName), mark) ||
           (list.hasOwn && isPlacedFile(list.own, list.ownId));
}

// Puts the earlier file at aside back over target, which was the export's own file a moment
// ago: the two are swapped in one step and what came out is checked once more, so that a file
// someone put at target meanwhile goes back to its name. False when the earlier file could not
// go back.
bool putBackOver(const QString &aside, const QString &target, const PlacedId &id)
{
    const QByteArray from = QFile::encodeName(aside);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        if (isPlacedFile(aside, id))
            return true; // the export's file goes with the private folder
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        WriteWatch::report(target, errno);
        return false;
    }
    // A file system without the swap.
    return renameEntry(aside, target);
}

// Puts the earlier file at aside back at target, where nothing stands; a file someone put there
// meanwhile is not replaced.
bool putBackAt(const QString &aside, const QString &target)
{
    const QByteArray from = QFile::encodeName(aside);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0 ||
        errno == EEXIST)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        WriteWatch::report(target, errno);
        return false;
    }
    return !nothingAt(target) || renameEntry(aside, target);
}

// Settles the install of the private folder (which ends with "/") by its list: once the export
// stood, nothing in parent changes (the earlier files go with the folder). Before, in the reverse
// of the install's order, each file it put in place goes where that very file still stands,
// giving way to its earlier file; an earlier file whose name is free goes back; a file someone
// put or changed there since stays, and its earlier copy is let go. The folders the install made
// go when empty. False when an earlier file could not go back: the folder then stays, and doing
// this again later comes to the same.
bool settlePlaced(const QString &parent, const QString &folder, const PlacedList &list, bool stood)
{
    if (stood)
        return true;
    bool back = true;
    const QString asides = folder + QLatin1String(ExportFolder::AsideFolder) + QLatin1Char('/');
    for (auto file = list.files.crbegin(); file != list.files.crend(); ++file) {
        const QString target = parent + file->name;
        const QString aside = asides + file->name;
        const bool waiting = !nothingAt(aside);
        if (isPlacedFile(target, file->id)) {
            if (waiting ? !putBackOver(aside, target, file->id)
                        : ::unlink(QFile::encodeName(target).constData()) != 0 && errno != ENOENT)
                back = false;
        } else if (waiting && nothingAt(target) && !putBackAt(aside, target)) {
            back = false;
        }
    }
    for (auto made = list.folders.crbegin(); made != list.folders.crend(); ++made) {
        const QString path = parent + made->name;
        if (isPlacedFolder(path, made->id))
            ::rmdir(QFile::encodeName(path).constData()); // only when empty
    }
    return back;
}

// Empties a private folder of an export in the order that keeps it settleable at every step:
// the earlier files first, then the list, then the mark; the rest, and the lock last, go with
// the folder. False (with the list and the mark kept) when an earlier file could not go.
bool clearPrivate(const QString &folder)
{
    const QString path = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!RemoveTree(path + QLatin1String(ExportFolder::AsideFolder)))
        return false;
    for (const char *name : {ExportFolder::PlacedName, ExportFolder::InstalledName}) {
        if (::unlink(QFile::encodeName(path + QLatin1String(name)).constData()) != 0 && errno != ENOENT)
            return false;
    }
    return true;
}

// The private folder at path, settled and removed as a sweep would, but only it.
bool settleOne(const QString &path, const std::function<bool(const QString &)> &recover)
{
    return LockedFolder::settle(path, QLatin1String(ExportFolder::StagingPrefix), recover);
}

QMutex recordLock;
QString recordFile; // under recordLock

// Writes a file whole and makes it last before the caller goes on, also inside a batch of the
// caller's.
bool writeLasting(const QString &path, const QByteArray &bytes)
{
    return WholeFile::writeFile(path, bytes) && (!SyncBatch::current() || SyncBatch::current()->sync());
}

// The lines of the record, each a private folder's path or a folder made for a target (see
// madeEntry()); within the bounds, the newest last.
QList<QByteArray> readRecord()
{
    QFile file(recordFile);
    if (recordFile.isEmpty() || !OpenRegularFile(file))
        return {};
    const QByteArray bytes = file.read(ExportFolder::MaxRecordBytes);
    QList<QByteArray> entries = bytes.split('\n');
    // A line cut by the bound is no path.
    if (!bytes.endsWith('\n') && !entries.isEmpty())
        entries.removeLast();
    entries.removeAll(QByteArray());
    if (entries.size() > ExportFolder::MaxRecorded)
        entries.remove(0, entries.size() - ExportFolder::MaxRecorded);
    return entries;
}

void writeRecord(const QList<QByteArray> &entries)
{
    // A record that cannot be written costs only the recovery at start (the next export into the
    // folder still settles what a kill left), so the export goes on and its watch hears nothing.
    const WriteWatch quiet;
    if (entries.isEmpty()) {
        QFile::remove(recordFile);
        return;
    }
    QByteArray bytes;
    for (const QByteArray &entry : entries)
        bytes += entry + '\n';
    writeLasting(recordFile, bytes);
}

// Whether a path may be one of our private folders: absolute and clean, named in the exact form
// a private folder has, reached through no link at all. What stands there is not looked at.
bool isStagingPath(const QString &path)
{
    const QFileInfo info(path);
    return path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path &&
           LockedFolder::isOwnName(info.fileName(), QLatin1String(ExportFolder::StagingPrefix)) &&
           QFileInfo(info.path()).canonicalFilePath() == info.path();
}

// A path that may be one of our private folders (isStagingPath) where a folder, no link, stands.
bool isStagingFolder(const QString &path)
{
    const QFileInfo info(path);
    return isStagingPath(path) && !info.isSymLink() && info.isDir();
}

} // namespace

ExportFolder::ExportFolder(const QString &target) : m_target(target)
{
    if (!m_target.endsWith(QLatin1Char('/')))
        m_target += QLatin1Char('/');
}

ExportFolder::~ExportFolder()
{
    passOnFailure();
    discard();
}

void ExportFolder::passOnFailure()
{
    // A file of the private folder is named by its place in the target.
    QString path = m_watch.path();
    const QString staged = staging();
    if (!staged.isEmpty() && path.startsWith(staged))
        path = m_target + path.mid(staged.size());
    m_watch.passOn(path);
}

bool ExportFolder::open()
{
    if (m_staging)
        return true;
    if (!makeTarget()) {
        discard();
        return false;
    }
    settle(m_target);
    // Also those that hold earlier files beside them in the folders right inside, where such a
    // folder lies on another file system (deeper ones are settled once the export writes there).
    MountKey home;
    if (mountOf(m_target, home)) {
        const QFileInfoList inside =
            QDir(m_target).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo &folder : inside) {
            MountKey there;
            if (!folder.fileName().startsWith(QLatin1String(StagingPrefix)) &&
                mountOf(folder.filePath(), there) && !(there == home))
                settle(folder.filePath() + QLatin1Char('/'));
        }
    }
    // Recorded before it is made: a kill at any moment from here on leaves what the next start
    // finds.
    auto staging = std::make_unique<LockedFolder>(m_target, QLatin1String(StagingPrefix),
                                                  [this](const QString &path) { record(path); });
    if (!staging->isValid()) {
        WriteWatch::report(m_target, errno ? errno : EIO);
        discard();
        return false;
    }
    m_staging = std::move(staging);
    m_batch = std::make_unique<SyncBatch>();
    return true;
}

void ExportFolder::settle(const QString &folder)
{
    LockedFolder::sweep(folder, QLatin1String(StagingPrefix), [&folder](const QString &staged) {
        return recover(folder, staged + QLatin1Char('/')) && clearPrivate(staged);
    });
}

void ExportFolder::keepRecord(const QString &file)
{
    const QMutexLocker locker(&recordLock);
    recordFile = file;
}

void ExportFolder::record(const QString &staged)
{
    // The folder is not there yet: its name goes under the path its parent has without links.
    const QFileInfo info(staged);
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    const QString path = parent + QLatin1Char('/') + info.fileName();
    if (!parent.isEmpty() && !path.contains(QLatin1Char('\n')))
        recordLines({QFile::encodeName(path)});
}

void ExportFolder::recordLines(const QList<QByteArray> &lines)
{
    const QMutexLocker locker(&recordLock);
    if (recordFile.isEmpty())
        return;
    QList<QByteArray> entries = readRecord() + lines;
    if (entries.size() > MaxRecorded)
        entries.remove(0, entries.size() - MaxRecorded);
    writeRecord(entries);
    m_recorded += lines;
}

bool ExportFolder::makeTarget()
{
    QStringList missing; // outermost first
    for (QString p = QDir::cleanPath(m_target); !p.isEmpty() && !standsThere(QFileInfo(p));
         p = QFileInfo(p).path()) {
        missing.prepend(p);
        if (p == QFileInfo(p).path())
            break;
    }
    const QString standing =
        missing.isEmpty() ? QDir::cleanPath(m_target) : QFileInfo(missing.first()).path();
    if (!QFileInfo(standing).isDir()) {
        WriteWatch::report(standing, ENOTDIR); // a file stands where the folder must be
        return false;
    }
    if (missing.isEmpty())
        return true;
    // The missing folders are made under a private name in the folder that stands, recorded by
    // their identity, and then moved to their name in one step: a kill at any moment leaves
    // nothing the next start cannot take away as the export's.
    const QString made = LockedFolder::freePath(standing, QLatin1String(StagingPrefix));
    if (made.isEmpty()) {
        WriteWatch::report(standing, EEXIST);
        return false;
    }
    record(made);
    QList<QByteArray> lines;
    bool ok = true;
    for (const QString &folder : std::as_const(missing)) {
        PlacedEntry entry{folder, PlacedId()};
        const QString at = made + folder.mid(missing.first().size());
        if (::mkdir(QFile::encodeName(at).constData(), 0777) != 0 || !folderIdAt(at, entry.id)) {
            WriteWatch::report(folder, errno ? errno : EIO);
            ok = false;
            break;
        }
        lines << madeEntry(entry);
    }
    if (ok) {
        recordLines(lines);
        if (::renameat2(AT_FDCWD, QFile::encodeName(made).constData(), AT_FDCWD,
                        QFile::encodeName(missing.first()).constData(), RENAME_NOREPLACE) != 0) {
            WriteWatch::report(missing.first(), errno);
            ok = false;
        }
    }
    if (!ok) {
        RemoveTree(made); // only the folders just made
        return false;
    }
    m_madeFolders = missing;
    return true;
}

void ExportFolder::recoverRecorded()
{
    const QMutexLocker locker(&recordLock);
    const QList<QByteArray> entries = readRecord();
    QList<QByteArray> kept;
    QList<QByteArray> made;
    for (const QByteArray &entry : entries) {
        if (entry.startsWith(MadeEntry)) {
            made << entry;
            continue;
        }
        const QString staged = QFile::decodeName(entry);
        if (!isStagingFolder(staged))
            continue; // gone, or not ours
        const QString lock = staged + QLatin1Char('/') + QLatin1String(LockedFolder::LockName);
        if (nothingAt(lock)) {
            // Made but not yet locked, or emptied but for its name: only one holding no file goes.
            if (!holdsFiles(staged))
                RemoveTree(staged);
            continue;
        }
        // As the next export into that folder would, but only the folder named.
        settleOne(staged, [](const QString &path) {
            return recover(QFileInfo(path).path() + QLatin1Char('/'), path + QLatin1Char('/')) &&
                   clearPrivate(path);
        });
        if (!nothingAt(lock))
            kept << entry;
    }
    // Then the folders exports made for their targets, innermost first: each goes where it is
    // the very folder made, and empty. One that holds a private folder still in use stays recorded.
    for (auto entry = made.crbegin(); entry != made.crend(); ++entry) {
        PlacedEntry folder;
        if (!parseMadeEntry(*entry, folder))
            continue;
        const QByteArray inside = QFile::encodeName(folder.name) + '/';
        if (std::any_of(kept.cbegin(), kept.cend(),
                        [&](const QByteArray &k) { return k.startsWith(inside); })) {
            kept.prepend(*entry);
            continue;
        }
        if (isPlacedFolder(folder.name, folder.id))
            ::rmdir(QFile::encodeName(folder.name).constData()); // only when empty
    }
    if (kept != entries)
        writeRecord(kept);
}

bool ExportFolder::recover(const QString &target, const QString &staged)
{
    PlacedList placed;
    switch (readPlaced(staged, placed)) {
    case PlacedRead::Missing:
        // Killed before anything moved. Earlier files without a list are no install of ours to
        // judge, and stay.
        return !holdsFiles(staged + QLatin1String(AsideFolder));
    case PlacedRead::Unreadable:
        return false;
    case PlacedRead::Read:
        break;
    }
    const QString self = QFileInfo(QDir::cleanPath(staged)).canonicalFilePath();
    if (!placed.main.isEmpty()) {
        // Beside the export's private folder, on another disk: that folder's word holds while it
        // is there, so that the export's files on both disks end alike.
        PlacedList ofMain;
        const bool mainThere = placed.main != self && isStagingFolder(placed.main) &&
                               readPlaced(placed.main + QLatin1Char('/'), ofMain) == PlacedRead::Read &&
                               ofMain.main.isEmpty();
        return settlePlaced(target, staged, placed,
                            mainThere ? exportStood(placed.main + QLatin1Char('/'), ofMain)
                                      : exportStood(staged, placed));
    }
    const bool stood = exportStood(staged, placed);
    bool besidesGone = true;
    for (const QString &beside : std::as_const(placed.besides)) {
        if (beside == self || !isStagingFolder(beside))
            continue;
        settleOne(beside, [&](const QString &path) {
            // Only a folder that names this one as its export's.
            PlacedList ofBeside;
            const QString folder = path + QLatin1Char('/');
            const PlacedRead read = readPlaced(folder, ofBeside);
            if (read == PlacedRead::Missing)
                return !holdsFiles(folder + QLatin1String(AsideFolder)) && clearPrivate(path);
            return read == PlacedRead::Read && ofBeside.main == self &&
                   settlePlaced(QFileInfo(path).path() + QLatin1Char('/'), folder, ofBeside, stood) &&
                   clearPrivate(path);
        });
        if (!nothingAt(beside))
            besidesGone = false;
    }
    return settlePlaced(target, staged, placed, stood) && besidesGone;
}

QString ExportFolder::staging() const
{
    return m_staging ? m_staging->path() + QLatin1Char('/') : QString();
}

void ExportFolder::discard()
{
    if (m_batch)
        m_batch->drop(); // what it holds goes with the private folder
    m_batch.reset();
    // A folder that cannot be emptied in order stays, with its lock let go, for the next export
    // or start to settle.
    for (auto &[folder, beside] : m_besides) {
        if (clearPrivate(beside->path()))
            beside->remove();
        else
            beside->release();
    }
    m_besides.clear();
    if (m_staging) {
        if (clearPrivate(m_staging->path()))
            m_staging->remove(); // with what the run wrote in it
        else
            m_staging->release();
    }
    m_staging.reset();
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it)
        QDir().rmdir(*it); // only when empty: what another program put there stays
    m_madeFolders.clear();
    if (!m_recorded.isEmpty()) {
        // What the run is done with leaves the record: a folder made for the target, a private
        // folder once it is gone.
        const QMutexLocker locker(&recordLock);
        QList<QByteArray> entries = readRecord();
        for (const QByteArray &line : std::as_const(m_recorded)) {
            if (line.startsWith(MadeEntry) || nothingAt(QFile::decodeName(line)))
                entries.removeAll(line);
        }
        writeRecord(entries);
        m_recorded.clear();
    }
}

LockedFolder *ExportFolder::besideStaging(const QString &folder)
{
    const auto found = m_besides.find(folder);
    if (found != m_besides.end())
        return found->second.get();
    auto made = std::make_unique<LockedFolder>(folder, QLatin1String(StagingPrefix),
                                               [this](const QString &path) { record(path); });
    if (!made->isValid()) {
        WriteWatch::report(folder, errno ? errno : EIO);
        return nullptr;
    }
    const QString asides = made->path() + QLatin1Char('/') + QLatin1String(AsideFolder);
    if (::mkdir(QFile::encodeName(asides).constData(), 0700) != 0) {
        WriteWatch::report(asides, errno);
        return nullptr;
    }
    return m_besides.emplace(folder, std::move(made)).first->second.get();
}

bool ExportFolder::install(bool ready, WholeFile &file)
{
    // The export's own file is synced first, with the staged files in one step: a disk too full
    // for any of them fails the export before anything in the folder moves.
    if (!ready || !m_staging || !file.finish() || !m_batch->sync()) {
        file.cancelWriting();
        passOnFailure();
        discard();
        return false;
    }
    m_batch.reset();
    const QString staged = staging();
    const QDir stagedDir(staged);
    QStringList names; // relative to the private folder
    QDirIterator it(staged, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = stagedDir.relativeFilePath(it.next());
        if (name != QLatin1String(LockedFolder::LockName) &&
            !name.startsWith(QLatin1String(AsideFolder) + QLatin1Char('/')))
            names << name;
    }
    std::sort(names.begin(), names.end());

    // Earlier files that a killed export left aside on another file system go back (or go)
    // before anything of this one moves there.
    MountKey home;
    mountOf(staged, home);
    QSet<QString> checked;
    for (const QString &name : std::as_const(names)) {
        const QString folder = QFileInfo(m_target + name).path() + QLatin1Char('/');
        MountKey there;
        if (!checked.contains(folder) && mountOf(folder, there) && !(there == home))
            settle(folder);
        checked.insert(folder);
    }

    // First, with nothing in the target moved: each new file where it is renamed from, on its
    // target's own file system (a copy in a private folder made there, on another one), and the
    // lists of what moves.
    struct Move
    {
        QString target;
        QString from;
        QString aside; // where the earlier file waits until the export stands
    };
    QList<Move> moves;
    PlacedList placed;
    std::map<QString, PlacedList> placedBeside; // by the folder served
    struct stat own = {};
    if (file.newFileStatus(own)) {
        placed.hasOwn = true;
        placed.own = QDir::cleanPath(QFileInfo(file.fileName()).absoluteFilePath());
        placed.ownId = placedIdOf(own);
    }
    const QString self = QFileInfo(m_staging->path()).canonicalFilePath();
    const QString asides = staged + QLatin1String(AsideFolder) + QLatin1Char('/');
    bool ok = !self.isEmpty();
    // A folder the export adds is made in the private folder, named in the list, and moved into
    // place with the files, so that a kill at any moment leaves no folder the list does not name;
    // one on another file system than the private folder's is made in place (by the folder it
    // lies in). By the folder's path: whether it lies on the private folder's file system.
    QHash<QString, bool> planned;
    QList<std::pair<QString, QString>> folderMoves; // from the private folder into the target
    const QString madeIn = staged + QLatin1String(MadeFolder) + QLatin1Char('/');
    for (const QString &name : std::as_const(names)) {
        Move m{m_target + name, staged + name, asides + name};
        const QString folder = QFileInfo(m.target).path();
        QStringList missing; // outermost first
        QString standing = folder;
        while (!planned.contains(standing) && !standsThere(QFileInfo(standing)) &&
               QFileInfo(standing).path() != standing) {
            missing.prepend(standing);
            standing = QFileInfo(standing).path();
        }
        bool onHome = planned.value(standing);
        if (!planned.contains(standing)) {
            MountKey there;
            if (!QFileInfo(standing).isDir()) {
                WriteWatch::report(standing, ENOTDIR); // a file stands where the folder must be
                ok = false;
                break;
            }
            if (!mountOf(standing, there)) {
                WriteWatch::report(standing, errno);
                ok = false;
                break;
            }
            onHome = there == home;
        }
        for (const QString &add : std::as_const(missing)) {
            PlacedEntry made{QDir(m_target).relativeFilePath(add), PlacedId()};
            const QString at = onHome ? madeIn + QString::number(folderMoves.size()) : add;
            if ((onHome && !QDir().mkpath(madeIn)) || ::mkdir(QFile::encodeName(at).constData(), 0777) != 0) {
                WriteWatch::report(add, errno ? errno : EIO);
                ok = false;
                break;
            }
            if (onHome)
                folderMoves.append({at, add});
            else
                m_madeFolders << add;
            if (folderIdAt(at, made.id))
                placed.folders << made;
            planned.insert(add, onHome);
        }
        if (!ok)
            break;
        MountKey there = home;
        if (!onHome && !mountOf(folder, there)) {
            WriteWatch::report(folder, errno);
            ok = false;
            break;
        }
        PlacedList *list = &placed;
        QString listed = name;
        if (!(there == home)) {
            LockedFolder *beside = besideStaging(folder + QLatin1Char('/'));
            const QString fileName = QFileInfo(m.target).fileName();
            m.from = beside ? beside->path() + QLatin1Char('/') + fileName : QString();
            if (!beside || !WholeFile::copyFile(staged + name, m.from)) {
                ok = false;
                break;
            }
            m.aside =
                beside->path() + QLatin1Char('/') + QLatin1String(AsideFolder) + QLatin1Char('/') + fileName;
            list = &placedBeside[folder + QLatin1Char('/')];
            listed = fileName;
        } else if (!QDir().mkpath(QFileInfo(m.aside).path())) {
            WriteWatch::report(m.aside, errno ? errno : EIO);
            ok = false;
            break;
        }
        struct stat fresh = {};
        if (!statusAt(m.from, fresh)) {
            WriteWatch::report(m.from, errno);
            ok = false;
            break;
        }
        list->files << PlacedEntry{listed, placedIdOf(fresh)};
        moves << m;
    }
    // The lists, made to last before the first move: those beside first, each naming this
    // folder, then this folder's, naming them.
    // A list that cannot be written is the folder's failure: the user knows no file of that name.
    const auto writeList = [this](const QString &path, const QByteArray &bytes) {
        int error = EFBIG;
        if (bytes.size() <= MaxPlacedBytes) {
            const WriteWatch list;
            if (writeLasting(path, bytes))
                return true;
            error = list.failed() ? list.error() : EIO;
        }
        WriteWatch::report(QDir::cleanPath(m_target), error);
        return false;
    };
    for (auto &[folder, list] : placedBeside) {
        if (!ok)
            break;
        list.main = self;
        list.own = placed.own;
        list.ownId = placed.ownId;
        list.hasOwn = placed.hasOwn;
        const QString path = m_besides.at(folder)->path();
        placed.besides << QFileInfo(path).canonicalFilePath();
        ok = writeList(path + QLatin1Char('/') + QLatin1String(PlacedName), placedBytes(list));
    }
    ok = ok && writeList(staged + QLatin1String(PlacedName), placedBytes(placed));

    // Then the moves: the folders the export adds, each earlier file aside, the new one over its
    // name.
    for (const auto &[from, to] : std::as_const(folderMoves)) {
        if (!ok)
            break;
        // Never over a folder someone made meanwhile.
        if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                        QFile::encodeName(to).constData(), RENAME_NOREPLACE) != 0) {
            WriteWatch::report(to, errno);
            ok = false;
            break;
        }
        m_madeFolders << to;
    }
    QSet<QString> folders; // those that got new names
    for (const Move &m : std::as_const(moves)) {
        if (!ok)
            break;
        const QFileInfo old(m.target);
        if (standsThere(old)) {
            // A folder of that name is not the export's to replace.
            if (old.isDir() && !old.isSymLink()) {
                WriteWatch::report(m.target, EISDIR);
                ok = false;
                break;
            }
            // The new file takes the permissions the user gave the earlier one.
            struct stat earlier = {};
            if (statusAt(m.target, earlier) && S_ISREG(earlier.st_mode))
                ::chmod(QFile::encodeName(m.from).constData(), earlier.st_mode & 07777);
            if (!renameEntry(m.target, m.aside)) {
                if (errno == EXDEV)
                    WriteWatch::report(m.target, EXDEV); // a mount at the file itself
                ok = false;
                break;
            }
        }
        if (!renameEntry(m.from, m.target)) {
            if (errno == EXDEV)
                WriteWatch::report(m.target, EXDEV);
            ok = false;
            break;
        }
        folders.insert(old.path());
    }
    for (const QString &folder : std::as_const(folders))
        WholeFile::syncFolder(folder);
    if (ok && file.commit()) {
        // Marked before the earlier files go (this folder's last, as its word holds for those
        // beside it): a kill from here on completes the export.
        QStringList marked;
        for (const auto &[folder, beside] : m_besides)
            marked << beside->path() + QLatin1Char('/');
        marked << staged;
        for (const QString &folder : std::as_const(marked)) {
            const int mark = ::open(QFile::encodeName(folder + QLatin1String(InstalledName)).constData(),
                                    O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            if (mark >= 0)
                ::close(mark);
        }
        m_madeFolders.clear(); // they hold the export now
        discard();
        return true;
    }
    file.cancelWriting();
    // What moved goes back, as a start would put it back. A private folder holding an earlier
    // file that could not go back stays, with its list, for the next export into the folder or
    // the next start: removing it would lose that file.
    QStringList unsettled;
    for (const auto &[folder, list] : placedBeside) {
        const auto beside = m_besides.find(folder);
        if (beside != m_besides.end() &&
            !settlePlaced(folder, beside->second->path() + QLatin1Char('/'), list, false))
            unsettled << folder;
    }
    const bool back = settlePlaced(m_target, staged, placed, false);
    passOnFailure();
    for (const QString &folder : std::as_const(unsettled)) {
        m_besides.at(folder)->release();
        m_besides.erase(folder);
    }
    if (!back) {
        m_staging->release();
        m_staging.reset();
    }
    discard();
    return false;
}
