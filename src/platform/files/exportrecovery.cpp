#include "exportfolder.h"

#include "exportfolderparts.h"
#include "lockedfolder.h"
#include "pathutils.h"
#include "placedlist.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace ExportFolderParts;

namespace {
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
} // namespace

namespace ExportFolderParts {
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
} // namespace ExportFolderParts

namespace {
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
} // namespace

namespace ExportFolderParts {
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
} // namespace ExportFolderParts

namespace {
// The private folder at path, settled and removed as a sweep would, but only it.
bool settleOne(const QString &path, const std::function<bool(const QString &)> &recover)
{
    return LockedFolder::settle(path, QLatin1String(ExportFolder::StagingPrefix), recover);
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
