#include "exportfolder.h"

#include "lockedfolder.h"
#include "pathutils.h"
#include "placedlist.h"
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

using Owner = PlacedList::Owner;

// Whether the very folder an install made stands at path.
bool isMadeFolder(const QString &path, const PlacedList::Id &id)
{
    return PlacedList::ownerOfFolder(path, id) == Owner::Export;
}

// The list in the private folder (which ends with "/").
PlacedList::Read readPlaced(const QString &folder, PlacedList &list)
{
    return list.read(folder + QLatin1String(ExportFolder::PlacedName), ExportFolder::MaxPlacedBytes);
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

// Whether the export of a private folder stood: its export's own file was committed.
enum class Stood { Yes, No, Unknown };

// By the mark its install writes once the export's own file is in place, or that file itself, as
// the list of the private folder (which ends with "/") names it.
Stood exportStood(const QString &folder, const PlacedList &list)
{
    struct stat mark = {};
    if (statusAt(folder + QLatin1String(ExportFolder::InstalledName), mark))
        return Stood::Yes;
    if (!list.hasOwn)
        return Stood::No;
    switch (PlacedList::ownerOfFile(list.own, list.ownId)) {
    case Owner::Export:
        return Stood::Yes;
    case Owner::Unknown:
        return Stood::Unknown;
    case Owner::Nothing:
    case Owner::User:
        break;
    }
    return Stood::No;
}

QMutex keptLock;
QStringList keptFolders;                             // under keptLock: where earlier files were kept beside
std::function<void(const QStringList &)> keptNotice; // under keptLock

// Whether the two plain files hold the same bytes (no link followed); read only as far as the
// first difference.
bool sameBytes(const QString &a, const QString &b)
{
    const int first =
        ::open(QFile::encodeName(a).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int second =
        ::open(QFile::encodeName(b).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat one = {};
    struct stat two = {};
    bool same = first >= 0 && second >= 0 && ::fstat(first, &one) == 0 && ::fstat(second, &two) == 0 &&
                S_ISREG(one.st_mode) && S_ISREG(two.st_mode) && one.st_size == two.st_size;
    QByteArray x(1 << 16, Qt::Uninitialized);
    QByteArray y(1 << 16, Qt::Uninitialized);
    for (off_t at = 0; same && at < one.st_size;) {
        const ssize_t got = ::pread(first, x.data(), size_t(x.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        same = got > 0 && ::pread(second, y.data(), size_t(got), at) == got &&
               ::memcmp(x.constData(), y.constData(), size_t(got)) == 0;
        at += got;
    }
    if (first >= 0)
        ::close(first);
    if (second >= 0)
        ::close(second);
    return same;
}

// Whether name (a path inside parent, which ends with "/") reaches its last part through folders
// only: a link on the way leads into another folder, which is none of the export's.
bool noLinkOnTheWay(const QString &parent, const QString &name)
{
    const qsizetype last = name.lastIndexOf(QLatin1Char('/'));
    for (qsizetype at = name.indexOf(QLatin1Char('/')); at >= 0 && at <= last;
         at = name.indexOf(QLatin1Char('/'), at + 1)) {
        struct stat info = {};
        if (statusAt(parent + name.left(at), info) && !S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

// The names an earlier file is kept under beside target: "0001a (earlier).mp3",
// "0001a (earlier 2).mp3", ...
QString keptName(const QFileInfo &target, int n)
{
    const QString base = target.completeBaseName().isEmpty() ? target.fileName() : target.completeBaseName();
    const QString suffix = target.completeBaseName().isEmpty() || target.suffix().isEmpty()
                               ? QString()
                               : QLatin1Char('.') + target.suffix();
    return target.path() + QLatin1Char('/') + base + QStringLiteral(" (") +
           QLatin1String(ExportFolder::KeptWord) +
           (n > 1 ? QStringLiteral(" %1)").arg(n) : QStringLiteral(")")) + suffix;
}

// Puts the earlier file at aside beside target under a free name that says what it is
// (keptName()), where the start cannot tell whose the file at target is: both stay, and the folder
// is named to the user. A copy that holds what the file at target holds, or what a copy kept
// beside it before holds, is no other version and is not kept again. False when it could not go.
bool keepBeside(const QString &aside, const QString &target)
{
    const QFileInfo info(target);
    if (sameBytes(aside, target))
        return true; // goes with the private folder
    for (int n = 1; n <= ExportFolder::MaxKeptNames; ++n) {
        const QString kept = keptName(info, n);
        if (RenameNoReplace(aside, kept)) {
            const QMutexLocker locker(&keptLock);
            if (!keptFolders.contains(info.path()) && keptFolders.size() < ExportFolder::MaxRecorded)
                keptFolders << info.path();
            return true;
        }
        if (errno != EEXIST) {
            WriteWatch::report(kept, errno);
            return false;
        }
        if (sameBytes(aside, kept))
            return true;
    }
    return false;
}

// Puts the earlier file at aside back over target, which was the export's own file a moment
// ago (seen: that file as it was judged): the two are swapped in one step and what came out is
// checked to be that very entry, so that a file someone put at target meanwhile goes back to its
// name. Where the system has no swap, the file at target is taken out to taken (in the private
// folder) first, and checked there. False when the earlier file could not go back.
bool putBackOver(const QString &aside, const QString &target, const struct stat &seen, const QString &taken)
{
    const QByteArray from = QFile::encodeName(aside);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        if (PlacedList::sameEntry(aside, seen))
            return true; // the export's file goes with the private folder
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0;
    }
    if (!IsRenameFlagRefused(errno)) {
        WriteWatch::report(target, errno);
        return false;
    }
    // A file system without the swap: what stands at target goes aside first, then the earlier
    // file takes the free name. A kill between leaves the name free, and the next start puts the
    // earlier file back there.
    if (!QDir().mkpath(QFileInfo(taken).path()) || !renameEntry(target, taken))
        return false;
    if (!PlacedList::sameEntry(taken, seen)) {
        // Someone's file came in meanwhile: back to its name, or, where that is taken again, kept.
        return RenameNoReplace(taken, target) || keepBeside(taken, target);
    }
    if (RenameNoReplace(aside, target))
        return true;
    if (errno == EEXIST)
        return keepBeside(aside, target);
    WriteWatch::report(target, errno);
    return false;
}

// Puts the earlier file at aside back at target, where nothing stands; a file someone put there
// meanwhile is not replaced.
bool putBackAt(const QString &aside, const QString &target)
{
    if (RenameNoReplace(aside, target) || errno == EEXIST)
        return true;
    WriteWatch::report(target, errno);
    return false;
}

// Settles the install of the private folder (which ends with "/") by its list: once the export
// stood, nothing in parent changes (the earlier files go with the folder). Before, in the reverse
// of the install's order, each file it put in place goes where that very file still stands,
// giving way to its earlier file; an earlier file whose name is free goes back; a file someone
// put or changed there since stays, and its earlier copy is let go. The folders the install made
// go when empty. Where it cannot be told whose a file is, or whether the export stood, nothing
// goes: each earlier file is kept beside the one at its name (keepBeside). A name reached through
// a link leads out of the folder: nothing is done there, and its earlier file waits. Each file is
// read once at most, and only where its owner decides what happens. False when an earlier file
// could not go back: the folder then stays, and doing this again later comes to the same.
bool settlePlaced(const QString &parent, const QString &folder, const PlacedList &list, Stood stood)
{
    if (stood == Stood::Yes)
        return true;
    bool back = true;
    const QString asides = folder + QLatin1String(ExportFolder::AsideFolder) + QLatin1Char('/');
    const QString takenFolder = QLatin1String(ExportFolder::TakenName) + QLatin1Char('/');
    QSet<QString> done;
    for (auto file = list.files.crbegin(); file != list.files.crend(); ++file) {
        if (done.contains(file->name))
            continue;
        done.insert(file->name);
        const QString target = parent + file->name;
        const QString aside = asides + file->name;
        const bool waiting = noLinkOnTheWay(folder, QLatin1String(ExportFolder::AsideFolder) +
                                                        QLatin1Char('/') + file->name) &&
                             !nothingAt(aside);
        const QString taken = folder + takenFolder + file->name;
        const bool takenOut = noLinkOnTheWay(folder, takenFolder + file->name) && !nothingAt(taken);
        if (!noLinkOnTheWay(parent, file->name)) {
            if (waiting || takenOut)
                back = false;
            continue;
        }
        if (takenOut) {
            // Taken out of the way by a start killed before the earlier file took the name: the
            // export's own goes, anyone else's goes back, or beside the file at its name.
            if (PlacedList::ownerOfFile(taken, file->id) == Owner::Export
                    ? ::unlink(QFile::encodeName(taken).constData()) != 0 && errno != ENOENT
                    : !RenameNoReplace(taken, target) && (errno != EEXIST || !keepBeside(taken, target)))
                back = false;
        }
        if (stood == Stood::Unknown) {
            // Nothing goes, so only whether the name is free matters.
            if (waiting && !(nothingAt(target) ? putBackAt(aside, target) : keepBeside(aside, target)))
                back = false;
            continue;
        }
        struct stat seen = {};
        const Owner owner = PlacedList::ownerOfFile(target, file->id, &seen);
        if (owner == Owner::Nothing) {
            if (waiting && !putBackAt(aside, target))
                back = false;
        } else if (owner == Owner::Unknown) {
            if (waiting && !keepBeside(aside, target))
                back = false;
        } else if (owner == Owner::Export) {
            if (waiting ? !putBackOver(aside, target, seen, taken)
                        : ::unlink(QFile::encodeName(target).constData()) != 0 && errno != ENOENT)
                back = false;
        }
    }
    if (stood == Stood::Unknown)
        return back;
    for (auto made = list.folders.crbegin(); made != list.folders.crend(); ++made) {
        const QString path = parent + made->name;
        if (noLinkOnTheWay(parent, made->name) && isMadeFolder(path, made->id))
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
// PlacedList::madeLine()); within the bounds, the newest last.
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
    // folder lies on another file system or is reached through a link (deeper ones are settled
    // once the export writes there).
    MountKey home;
    if (mountOf(m_target, home)) {
        const QFileInfoList inside =
            QDir(m_target).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo &folder : inside) {
            MountKey there;
            if (!folder.fileName().startsWith(QLatin1String(StagingPrefix)) &&
                mountOf(folder.filePath(), there) && (!(there == home) || folder.isSymLink()))
                settle(folder.filePath() + QLatin1Char('/'));
        }
    }
    tellKept();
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
    // Only a folder the record names is an export's: one of the private name and form, its lock
    // free, may be anyone's (a copy of a disk, a folder of the user's), and stays.
    QList<QByteArray> recorded;
    {
        const QMutexLocker locker(&recordLock);
        recorded = readRecord();
    }
    LockedFolder::sweep(folder, QLatin1String(StagingPrefix), [&](const QString &staged) {
        const QString path = QFileInfo(staged).canonicalFilePath();
        return !path.isEmpty() && recorded.contains(QFile::encodeName(path)) &&
               recover(folder, staged + QLatin1Char('/')) && clearPrivate(staged);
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
        PlacedList::Entry entry{folder, {}};
        const QString at = made + folder.mid(missing.first().size());
        if (::mkdir(QFile::encodeName(at).constData(), 0777) != 0 || !PlacedList::folderId(at, entry.id)) {
            WriteWatch::report(folder, errno ? errno : EIO);
            ok = false;
            break;
        }
        lines << PlacedList::madeLine(entry);
    }
    if (ok) {
        recordLines(lines);
        if (!RenameNoReplace(made, missing.first())) {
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
    {
        const QMutexLocker locker(&recordLock);
        recoverLines();
    }
    tellKept();
}

qint64 ExportFolder::recordedBytes()
{
    QList<QByteArray> entries;
    {
        const QMutexLocker locker(&recordLock);
        entries = readRecord();
    }
    qint64 total = 0;
    for (const QByteArray &entry : std::as_const(entries)) {
        const QString staged = QFile::decodeName(entry);
        PlacedList list;
        if (PlacedList::isMadeLine(entry) || !isStagingFolder(staged) ||
            readPlaced(staged + QLatin1Char('/'), list) != PlacedList::Read::Read)
            continue;
        QSet<QString> names;
        for (const PlacedList::Entry &file : std::as_const(list.files)) {
            if (!names.contains(file.name))
                total += file.id.size;
            names.insert(file.name);
        }
        if (list.hasOwn)
            total += list.ownId.size;
    }
    return total;
}

void ExportFolder::recoverLines()
{
    const QList<QByteArray> entries = readRecord();
    QList<QByteArray> kept;
    QList<QByteArray> made;
    // A folder whose parent is not there (its disk not attached, a stick not plugged in) cannot
    // be settled now: its line waits for a start that finds it.
    const auto unreachable = [](const QString &path) {
        return path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path &&
               nothingAt(QFileInfo(path).path());
    };
    for (const QByteArray &entry : entries) {
        if (PlacedList::isMadeLine(entry)) {
            made << entry;
            continue;
        }
        const QString staged = QFile::decodeName(entry);
        if (!isStagingFolder(staged)) {
            if (unreachable(staged) &&
                LockedFolder::isOwnName(QFileInfo(staged).fileName(), QLatin1String(StagingPrefix)))
                kept << entry;
            continue; // else gone, or not ours
        }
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
        // A folder that could not go (in use, an earlier file that could not go back, an entry
        // its file system keeps while it is open) waits for a later start.
        if (!nothingAt(staged))
            kept << entry;
    }
    // Then the folders exports made for their targets, innermost first: each goes where it is
    // the very folder made, and empty. One that holds a line still kept (a private folder in use
    // or out of reach, a folder made in it) stays recorded, and so does one out of reach.
    const auto pathOf = [](const QByteArray &line) {
        PlacedList::Entry folder;
        if (!PlacedList::isMadeLine(line))
            return line;
        return PlacedList::parseMadeLine(line, folder) ? QFile::encodeName(folder.name) : QByteArray();
    };
    for (auto entry = made.crbegin(); entry != made.crend(); ++entry) {
        PlacedList::Entry folder;
        if (!PlacedList::parseMadeLine(*entry, folder))
            continue;
        const QByteArray inside = QFile::encodeName(folder.name) + '/';
        if (std::any_of(kept.cbegin(), kept.cend(),
                        [&](const QByteArray &k) { return pathOf(k).startsWith(inside); }) ||
            (nothingAt(folder.name) && unreachable(folder.name))) {
            kept.prepend(*entry);
            continue;
        }
        if (isMadeFolder(folder.name, folder.id))
            ::rmdir(QFile::encodeName(folder.name).constData()); // only when empty
    }
    if (kept != entries)
        writeRecord(kept);
}

void ExportFolder::setKeptNotice(const std::function<void(const QStringList &folders)> &notice)
{
    const QMutexLocker locker(&keptLock);
    keptNotice = notice;
}

void ExportFolder::tellKept()
{
    QStringList folders;
    std::function<void(const QStringList &)> notice;
    {
        const QMutexLocker locker(&keptLock);
        if (!keptNotice)
            return; // kept for whoever listens later
        folders.swap(keptFolders);
        notice = keptNotice;
    }
    if (!folders.isEmpty())
        notice(folders);
}

bool ExportFolder::recover(const QString &target, const QString &staged)
{
    PlacedList placed;
    switch (readPlaced(staged, placed)) {
    case PlacedList::Read::Missing:
        // Killed before anything moved. Earlier files without a list are no install of ours to
        // judge, and stay.
        return !holdsFiles(staged + QLatin1String(AsideFolder));
    case PlacedList::Read::Unreadable:
        return false;
    case PlacedList::Read::Read:
        break;
    }
    const QString self = QFileInfo(QDir::cleanPath(staged)).canonicalFilePath();
    if (!placed.main.isEmpty()) {
        // Beside the export's private folder, on another disk: that folder's word holds while it
        // is there, so that the export's files on both disks end alike.
        PlacedList ofMain;
        const bool mainThere = placed.main != self && isStagingFolder(placed.main) &&
                               readPlaced(placed.main + QLatin1Char('/'), ofMain) == PlacedList::Read::Read &&
                               ofMain.main.isEmpty();
        return settlePlaced(target, staged, placed,
                            mainThere ? exportStood(placed.main + QLatin1Char('/'), ofMain)
                                      : exportStood(staged, placed));
    }
    const Stood stood = exportStood(staged, placed);
    bool besidesGone = true;
    for (const PlacedList::Entry &beside : std::as_const(placed.besides)) {
        // Only the very folder the install made beside (a list of the earlier form proves none):
        // any other is left to its own line in the record, or to the next export into its folder.
        if (beside.name == self || !beside.hasId || !isStagingFolder(beside.name) ||
            !isMadeFolder(beside.name, beside.id))
            continue;
        settleOne(beside.name, [&](const QString &path) {
            // Only a folder that names this one as its export's.
            PlacedList ofBeside;
            const QString folder = path + QLatin1Char('/');
            const PlacedList::Read read = readPlaced(folder, ofBeside);
            if (read == PlacedList::Read::Missing)
                return !holdsFiles(folder + QLatin1String(AsideFolder)) && clearPrivate(path);
            return read == PlacedList::Read::Read && ofBeside.main == self &&
                   settlePlaced(QFileInfo(path).path() + QLatin1Char('/'), folder, ofBeside, stood) &&
                   clearPrivate(path);
        });
        if (!nothingAt(beside.name))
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
            if (PlacedList::isMadeLine(line) || nothingAt(QFile::decodeName(line)))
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
        if (!checked.contains(folder) && mountOf(folder, there) &&
            (!(there == home) || !noLinkOnTheWay(m_target, name)))
            settle(folder);
        checked.insert(folder);
    }
    tellKept();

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
    const int own = file.openNewFile();
    if (own >= 0) {
        placed.hasOwn = PlacedList::fileIdOf(own, placed.ownId);
        placed.own = QDir::cleanPath(QFileInfo(file.fileName()).absoluteFilePath());
        ::close(own);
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
            // A folder reached through a link lies elsewhere: it is served as one on another disk.
            onHome = there == home && noLinkOnTheWay(m_target, QDir(m_target).relativeFilePath(standing) +
                                                                   QStringLiteral("/-"));
        }
        for (const QString &add : std::as_const(missing)) {
            PlacedList::Entry made{QDir(m_target).relativeFilePath(add), {}};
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
            if (PlacedList::folderId(at, made.id))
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
        // The list names no file through a link: one in a folder a link leads to is listed in a
        // private folder there, by its bare name.
        const bool elsewhere = !(there == home);
        if (elsewhere || !noLinkOnTheWay(m_target, name)) {
            LockedFolder *beside = besideStaging(folder + QLatin1Char('/'));
            const QString fileName = QFileInfo(m.target).fileName();
            m.from = beside ? beside->path() + QLatin1Char('/') + fileName : QString();
            if (!beside || !(elsewhere ? WholeFile::copyFile(staged + name, m.from)
                                       : renameEntry(staged + name, m.from))) {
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
        // Known by what it holds too: by that alone once its disk is attached again.
        PlacedList::Entry fresh{listed, {}};
        if (!PlacedList::fileId(m.from, fresh.id)) {
            WriteWatch::report(m.from, errno ? errno : EIO);
            ok = false;
            break;
        }
        list->files << fresh;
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
        // Named with its identity: a start acts on no folder beside that the install did not make.
        PlacedList::Entry beside{QFileInfo(path).canonicalFilePath(), {}};
        ok = PlacedList::folderId(beside.name, beside.id) &&
             writeList(path + QLatin1Char('/') + QLatin1String(PlacedName), list.bytes());
        placed.besides << beside;
    }
    ok = ok && writeList(staged + QLatin1String(PlacedName), placed.bytes());

    // Then the moves: the folders the export adds, each earlier file aside, the new one over its
    // name.
    for (const auto &[from, to] : std::as_const(folderMoves)) {
        if (!ok)
            break;
        // Never over a folder someone made meanwhile.
        if (!RenameNoReplace(from, to)) {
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
            !settlePlaced(folder, beside->second->path() + QLatin1Char('/'), list, Stood::No))
            unsettled << folder;
    }
    const bool back = settlePlaced(m_target, staged, placed, Stood::No);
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
