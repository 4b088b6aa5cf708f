#include "exportfolder.h"

#include "exportfolderparts.h"
#include "installlock.h"
#include "lockedfolder.h"
#include "pathutils.h"
#include "placedlist.h"
#include "wholefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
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

// Removes the folder an install made at path when it is empty, unless it is proven another one
// (made since: another birth time). Where that cannot be told (a disk plugged back in numbers
// its folders anew and keeps no birth time) an empty folder goes all the same: it holds nothing.
void removeMadeFolder(const QString &path, const PlacedList::Id &id)
{
    const Owner owner = PlacedList::ownerOfFolder(path, id);
    if (owner == Owner::Export || owner == Owner::Unknown)
        ::rmdir(QFile::encodeName(path).constData()); // only when empty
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
// the list of the private folder (which ends with "/") names it. The list names none that held
// the same bytes as the earlier one at its name: that one stands there from the start.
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
// ago (seen: that file as it was judged, id: what the list says of it): the two are swapped in
// one step and what came out is checked to be that very entry, so that a file someone put at
// target meanwhile goes back to its name, and the earlier file is kept beside it. Where the system
// has no swap, the file at target is taken out to taken (in the private folder) first, and checked
// there. False when the earlier file could not go back or be kept.
bool putBackOver(const QString &aside, const QString &target, const struct stat &seen,
                 const PlacedList::Id &id, const QString &taken)
{
    const QByteArray from = QFile::encodeName(aside);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        if (PlacedList::sameEntry(aside, seen, id))
            return ::unlink(from.constData()) == 0 || errno == ENOENT; // the export's file
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0 &&
               keepBeside(aside, target);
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
    if (!PlacedList::sameEntry(taken, seen, id)) {
        // Someone's file came in meanwhile: back to its name (or, where that is taken again, kept
        // beside it), and the earlier file beside it too.
        return (RenameNoReplace(taken, target) || keepBeside(taken, target)) && keepBeside(aside, target);
    }
    if (!RenameNoReplace(aside, target)) {
        if (errno != EEXIST || !keepBeside(aside, target)) {
            WriteWatch::report(target, errno);
            return false;
        }
    }
    return ::unlink(QFile::encodeName(taken).constData()) == 0 || errno == ENOENT; // the export's file
}

// Puts the earlier file at aside back at target, where nothing stands; a file someone put there
// meanwhile is not replaced: the earlier one is kept beside it.
bool putBackAt(const QString &aside, const QString &target)
{
    if (RenameNoReplace(aside, target))
        return true;
    if (errno == EEXIST)
        return keepBeside(aside, target);
    WriteWatch::report(target, errno);
    return false;
}
} // namespace

namespace {
// Whether the export's file at a name (seen: as it stands there), with no earlier file waiting
// aside, is one the export added where nothing stood, and goes. One that replaced another never
// moved (or its earlier file is back already, with the same bytes): it stays. A list of the
// earlier form does not tell: as that version judged, only the very time it had proves it added.
bool addedHere(const PlacedList &list, const PlacedList::Entry &file, const struct stat &seen)
{
    if (list.form >= 3)
        return file.added;
    return seen.st_mtim.tv_sec == file.id.seconds && seen.st_mtim.tv_nsec == file.id.nanoseconds;
}

// Whatever else waits in the private folder (which ends with "/") among the files an install set
// aside, or a start took out of the way (one the list does not name: listed names are judged by
// the list), goes back to its name in parent where that is free, or is kept beside the file
// there: nothing set aside goes with the folder. False when something could not go (it then
// waits for the next time).
bool returnLeftovers(const QString &parent, const QString &folder, const QSet<QString> &listed = {})
{
    bool back = true;
    for (const char *kept : {ExportFolder::AsideFolder, ExportFolder::TakenName}) {
        const QString root = folder + QLatin1String(kept);
        struct stat info = {};
        if (!statusAt(root, info) || !S_ISDIR(info.st_mode))
            continue;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!statusAt(path, info) || S_ISDIR(info.st_mode))
                continue;
            const QString name = path.mid(root.size() + 1);
            if (listed.contains(name))
                continue;
            const QString target = parent + name;
            if (!PlacedList::isName(name) || !NoLinkOnTheWay(parent, name) ||
                !QDir().mkpath(QFileInfo(target).path())) {
                back = false;
                continue;
            }
            if (!(nothingAt(target) ? putBackAt(path, target) : keepBeside(path, target)))
                back = false;
        }
    }
    return back;
}
} // namespace

namespace {
// The work of settling done so far, but for the bytes read (PlacedList::bytesRead()).
std::atomic<qint64> creditedWork{0};

// Counts as done the bytes of a file of size that were not read since readBefore.
void creditUnread(qint64 size, qint64 readBefore)
{
    creditedWork += qMax<qint64>(0, size - (PlacedList::bytesRead() - readBefore));
}
} // namespace

namespace ExportFolderParts {
bool settlePlaced(const QString &parent, const QString &folder, const PlacedList &list, Stood stood)
{
    bool back = true;
    const QString asides = folder + QLatin1String(ExportFolder::AsideFolder) + QLatin1Char('/');
    const QString takenFolder = QLatin1String(ExportFolder::TakenName) + QLatin1Char('/');
    QSet<QString> done;
    for (auto file = list.files.crbegin(); file != list.files.crend(); ++file) {
        if (done.contains(file->name))
            continue;
        done.insert(file->name);
        // Each name is a step of the work, its bytes whether read or not.
        struct Step
        {
            qint64 size;
            qint64 readBefore = PlacedList::bytesRead();
            ~Step()
            {
                creditedWork += ExportFolder::FileWork;
                creditUnread(size, readBefore);
            }
        } step{file->id.size};
        const QString target = parent + file->name;
        const QString aside = asides + file->name;
        const bool waiting = NoLinkOnTheWay(folder, QLatin1String(ExportFolder::AsideFolder) +
                                                        QLatin1Char('/') + file->name) &&
                             !nothingAt(aside);
        if (stood == Stood::Yes) {
            // The export stands: its earlier files go, one by one as the work goes on.
            if (waiting)
                RemoveTree(aside);
            continue;
        }
        const QString taken = folder + takenFolder + file->name;
        const bool takenOut = NoLinkOnTheWay(folder, takenFolder + file->name) && !nothingAt(taken);
        if (!NoLinkOnTheWay(parent, file->name)) {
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
        } else if (owner == Owner::Export) {
            if (waiting ? !putBackOver(aside, target, seen, file->id, taken)
                        : addedHere(list, *file, seen) &&
                              ::unlink(QFile::encodeName(target).constData()) != 0 && errno != ENOENT)
                back = false;
        } else if (waiting && PlacedList::ownerOfFile(aside, file->id) == Owner::Export) {
            // A start killed once the earlier file had its name back left the export's there.
            if (::unlink(QFile::encodeName(aside).constData()) != 0 && errno != ENOENT)
                back = false;
        } else if (waiting && !keepBeside(aside, target)) {
            // Not proven the export's (someone's file, one changed since, one that cannot be
            // read): it stays, and so does the earlier file, beside it.
            back = false;
        }
    }
    if (stood == Stood::Yes)
        return true; // the rest goes with the folder
    if (!returnLeftovers(parent, folder, done))
        back = false;
    if (stood == Stood::Unknown)
        return back;
    for (auto made = list.folders.crbegin(); made != list.folders.crend(); ++made) {
        if (NoLinkOnTheWay(parent, made->name))
            removeMadeFolder(parent + made->name, made->id);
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
// The private folder at path, settled and removed as a sweep would, but only it: one the record
// names, whoever the share shows as its owner.
bool settleOne(const QString &path, const std::function<bool(const QString &)> &recover)
{
    return LockedFolder::settle(path, QLatin1String(ExportFolder::StagingPrefix), recover,
                                LockedFolder::Owners::Any);
}

// Removes what the killed writes of an export left (hidden files where the disk makes no unnamed
// ones) beside the export's own file: in the folder of its target, where that file lies, and
// where its list says it lies.
void sweepWrites(const QString &target, const PlacedList &list)
{
    const QString beside = QFileInfo(QDir::cleanPath(target)).path();
    WholeFile::sweep(beside);
    if (list.hasOwn && QFileInfo(list.own).path() != beside)
        WholeFile::sweep(QFileInfo(list.own).path());
}

} // namespace

void ExportFolder::settle(const QString &folder)
{
    // Only a folder the record names is an export's: one of the private name and form, its lock
    // free, may be anyone's (a copy of a disk, a folder of the user's), and stays. One the record
    // names under a path where nothing stands now, the same folder reached at another path (a
    // stick mounted elsewhere, a folder bound to another place), is known by its name (its random
    // part) and its folder's.
    QList<QByteArray> recorded;
    {
        const QMutexLocker locker(&recordLock);
        recorded = readRecord();
    }
    QList<std::pair<QByteArray, QString>> moved; // a line, and where its folder stands now
    LockedFolder::sweep(
        folder, QLatin1String(StagingPrefix),
        [&](const QString &staged) {
            const QString path = QFileInfo(staged).canonicalFilePath();
            if (path.isEmpty())
                return false;
            if (!recorded.contains(QFile::encodeName(path))) {
                const QByteArray line = recordedElsewhere(recorded, path);
                if (line.isEmpty())
                    return false;
                moved.append({line, staged});
            }
            return recover(folder, staged + QLatin1Char('/'), InstallLock::Wait::Bounded) &&
                   clearPrivate(staged);
        },
        LockedFolder::Owners::Any);
    if (moved.isEmpty())
        return;
    // The lines of those settled at their new path go; a start would keep them for good, as
    // naming a disk not attached.
    const QMutexLocker locker(&recordLock);
    QList<QByteArray> entries = readRecord();
    qsizetype removed = 0;
    for (const auto &[line, now] : std::as_const(moved)) {
        if (nothingAt(now))
            removed += entries.removeAll(line);
    }
    if (removed > 0)
        writeRecord(entries);
}

namespace {
QMutex settlingLock;
QString settlingPath; // under settlingLock

void settleAt(const QString &path)
{
    const QMutexLocker locker(&settlingLock);
    settlingPath = path;
}

// The path a line of the record names: a private folder's, or a made folder's.
QString lineTarget(const QByteArray &line)
{
    PlacedList::Entry folder;
    if (!PlacedList::isMadeLine(line))
        return QFile::decodeName(line);
    return PlacedList::parseMadeLine(line, folder) ? folder.name : QString();
}

// The folder a line's path lies in, the one its look-ups begin at.
QString linePlace(const QByteArray &line)
{
    const QString path = lineTarget(line);
    return path.startsWith(QLatin1Char('/')) ? QFileInfo(QDir::cleanPath(path)).path() : QString();
}

bool leftOutLine(const QByteArray &line, const QStringList &leftOut)
{
    return !leftOut.isEmpty() && leftOut.contains(linePlace(line));
}
} // namespace

void ExportFolder::recoverRecorded(const QStringList &leftOut)
{
    {
        const QMutexLocker locker(&recordLock);
        recoverLines(leftOut);
    }
    settleAt(QString());
    tellKept();
}

QString ExportFolder::settlingAt()
{
    const QMutexLocker locker(&settlingLock);
    return settlingPath;
}

QStringList ExportFolder::unansweredPlaces(int waitMs)
{
    QStringList places;
    {
        const QMutexLocker locker(&recordLock);
        for (const QByteArray &line : readRecord()) {
            const QString place = linePlace(line);
            if (!place.isEmpty() && !places.contains(place))
                places << place;
        }
    }
    // Shared with the threads that look, which may outlive this call.
    struct Looks
    {
        std::mutex lock;
        std::condition_variable answer;
        QStringList answered;
    };
    const auto looks = std::make_shared<Looks>();
    QStringList asked;
    for (const QString &place : std::as_const(places)) {
        try {
            std::thread([looks, place, native = QFile::encodeName(place)] {
                struct stat info = {};
                ::lstat(native.constData(), &info);
                const std::lock_guard<std::mutex> locked(looks->lock);
                looks->answered << place;
                looks->answer.notify_all();
            }).detach();
            asked << place;
        } catch (const std::system_error &) {
            // No thread to look with: the place waits for a later start.
        }
    }
    const auto unanswered = [&] {
        QStringList still;
        for (const QString &place : std::as_const(places)) {
            if (!looks->answered.contains(place))
                still << place;
        }
        return still;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::unique_lock<std::mutex> locked(looks->lock);
    // Meanwhile the folder waited for is the one settled now.
    while (looks->answered.size() < asked.size() && std::chrono::steady_clock::now() < deadline) {
        settleAt(unanswered().value(0));
        looks->answer.wait_until(
            locked, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(100)));
    }
    settleAt(QString());
    return unanswered();
}

qint64 ExportFolder::recordedBytes()
{
    return recordedTally({}).bytes;
}

qint64 ExportFolder::recordedWork(const QStringList &leftOut)
{
    const Tally tally = recordedTally(leftOut);
    return tally.bytes + tally.files * FileWork;
}

qint64 ExportFolder::settledWork()
{
    return PlacedList::bytesRead() + creditedWork;
}

ExportFolder::Tally ExportFolder::recordedTally(const QStringList &leftOut)
{
    QList<QByteArray> entries;
    {
        const QMutexLocker locker(&recordLock);
        entries = readRecord();
    }
    Tally tally;
    for (const QByteArray &entry : std::as_const(entries)) {
        const QString staged = QFile::decodeName(entry);
        PlacedList list;
        if (PlacedList::isMadeLine(entry) || leftOutLine(entry, leftOut) || !isStagingFolder(staged) ||
            readPlaced(staged + QLatin1Char('/'), list) != PlacedList::Read::Read)
            continue;
        QSet<QString> names;
        for (const PlacedList::Entry &file : std::as_const(list.files)) {
            if (!names.contains(file.name)) {
                tally.bytes += file.id.size;
                ++tally.files;
            }
            names.insert(file.name);
        }
        // Its own file is judged by the export's private folder, not by one beside it.
        if (list.hasOwn && list.main.isEmpty())
            tally.bytes += list.ownId.size;
    }
    return tally;
}

void ExportFolder::recoverLines(const QStringList &leftOut)
{
    const QList<QByteArray> entries = readRecord();
    QList<QByteArray> kept;
    QList<QByteArray> made;
    // The mount table, read once for all the lines, and only where one needs it.
    std::optional<QStringList> mounts;
    // A folder whose parent is not there (its disk not attached, a stick not plugged in) cannot
    // be settled now: its line waits for a start that finds it.
    const auto unreachable = [](const QString &path) {
        return path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path &&
               nothingAt(QFileInfo(path).path());
    };
    for (const QByteArray &entry : entries) {
        if (leftOutLine(entry, leftOut)) {
            kept << entry;
            continue;
        }
        if (PlacedList::isMadeLine(entry)) {
            made << entry;
            continue;
        }
        QString staged = QFile::decodeName(entry);
        settleAt(staged);
        QByteArray line = entry;
        if (!isStagingFolder(staged)) {
            if (!unreachable(staged) ||
                !LockedFolder::isOwnName(QFileInfo(staged).fileName(), QLatin1String(StagingPrefix)))
                continue; // gone, or not ours
            // Its disk may be attached at another mount point now, or the folder bound elsewhere.
            if (!mounts)
                mounts = localMounts();
            staged = foundElsewhere(staged, *mounts);
            if (staged.isEmpty()) {
                kept << entry;
                continue;
            }
            line = QFile::encodeName(staged);
        }
        const QString lock = staged + QLatin1Char('/') + QLatin1String(LockedFolder::LockName);
        if (nothingAt(lock)) {
            // Made but not yet locked, or emptied but for its name: only one holding no file goes.
            if (!holdsFiles(staged))
                RemoveTree(staged);
            continue;
        }
        // As the next export into that folder would, but only the folder named, and only while no
        // other copy of the program installs or settles there.
        settleOne(staged, [](const QString &path) {
            return recover(QFileInfo(path).path() + QLatin1Char('/'), path + QLatin1Char('/'),
                           InstallLock::Wait::No) &&
                   clearPrivate(path);
        });
        // A folder that could not go (in use, an earlier file that could not go back, an entry
        // its file system keeps while it is open) waits for a later start.
        if (!nothingAt(staged))
            kept << line;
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
        settleAt(folder.name);
        const QByteArray inside = QFile::encodeName(folder.name) + '/';
        if (std::any_of(kept.cbegin(), kept.cend(),
                        [&](const QByteArray &k) { return pathOf(k).startsWith(inside); }) ||
            (nothingAt(folder.name) && unreachable(folder.name))) {
            kept.prepend(*entry);
            continue;
        }
        removeMadeFolder(folder.name, folder.id);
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

bool ExportFolder::recover(const QString &target, const QString &staged, InstallLock::Wait wait)
{
    const InstallLock lock(target, wait);
    if (!lock.isHeld())
        return false;
    PlacedList placed;
    switch (readPlaced(staged, placed)) {
    case PlacedList::Read::Missing:
        // Killed before anything moved; anything set aside all the same goes back.
        sweepWrites(target, placed);
        return returnLeftovers(target, staged);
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
    sweepWrites(target, placed);
    const qint64 readBefore = PlacedList::bytesRead();
    const Stood stood = exportStood(staged, placed);
    if (placed.hasOwn)
        creditUnread(placed.ownId.size, readBefore);
    bool besidesGone = true;
    for (const PlacedList::Entry &beside : std::as_const(placed.besides)) {
        // Only the very folder the install made beside (a list of the earlier form proves none):
        // any other is left to its own line in the record, or to the next export into its folder.
        if (beside.name == self || !beside.hasId || !isStagingFolder(beside.name) ||
            !isMadeFolder(beside.name, beside.id))
            continue;
        settleOne(beside.name, [&](const QString &path) {
            const QString parent = QFileInfo(path).path() + QLatin1Char('/');
            const InstallLock besideLock(parent, wait);
            // Only a folder that names this one as its export's.
            PlacedList ofBeside;
            const QString folder = path + QLatin1Char('/');
            const PlacedList::Read read =
                besideLock.isHeld() ? readPlaced(folder, ofBeside) : PlacedList::Read::Unreadable;
            if (read == PlacedList::Read::Missing)
                return returnLeftovers(parent, folder) && clearPrivate(path);
            return read == PlacedList::Read::Read && ofBeside.main == self &&
                   settlePlaced(parent, folder, ofBeside, stood) && clearPrivate(path);
        });
        if (!nothingAt(beside.name))
            besidesGone = false;
    }
    return settlePlaced(target, staged, placed, stood) && besidesGone;
}
