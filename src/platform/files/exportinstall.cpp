#include "exportfolder.h"

#include "exportfolderparts.h"
#include "lockedfolder.h"
#include "pathutils.h"
#include "placedlist.h"
#include "wholefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace ExportFolderParts;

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
    // Another copy of the program that installs or settles in the folder (another user's, another
    // install's, exporting onto the same stick) is waited for, and kept out until this is done.
    // The waits for every folder the install locks (the target, those it settles, those beside)
    // come to InstallLock::WaitMs in all.
    const InstallLock::SharedWait oneWait;
    // It is let go before the private folders go: a kill then leaves them (and the record's lines)
    // for the next start, which takes the lock's file over.
    std::optional<InstallLock> lock(std::in_place, m_target, InstallLock::Wait::Bounded);
    if (!lock->isHeld()) {
        WriteWatch::report(QDir::cleanPath(m_target), lock->error());
        file.cancelWriting();
        passOnFailure();
        discard();
        return false;
    }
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
    // before anything of this one moves there. Where they were kept beside is said once the
    // folder is let go (tellKept()): another copy exporting there is not kept waiting on a message.
    MountKey home;
    mountOf(staged, home);
    QSet<QString> checked;
    for (const QString &name : std::as_const(names)) {
        const QString folder = QFileInfo(m_target + name).path() + QLatin1Char('/');
        MountKey there;
        if (!checked.contains(folder) && mountOf(folder, there) &&
            (!(there == home) || !NoLinkOnTheWay(m_target, name)))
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
    const int own = file.openNewFile();
    if (own >= 0) {
        placed.hasOwn = PlacedList::fileIdOf(own, placed.ownId);
        placed.own = QDir::cleanPath(QFileInfo(file.fileName()).absoluteFilePath());
        ::close(own);
        // Where the very bytes stand at its name already (an export that changed only files in
        // the folder), the file there proves nothing of the commit: it is not listed, so that only
        // the mark tells a kill after it from one midway through the moves.
        if (placed.hasOwn && PlacedList::ownerOfFile(placed.own, placed.ownId) == PlacedList::Owner::Export)
            placed.hasOwn = false;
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
            onHome = there == home && NoLinkOnTheWay(m_target, QDir(m_target).relativeFilePath(standing) +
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
        if (elsewhere || !NoLinkOnTheWay(m_target, name)) {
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
        // Where nothing stands, the file at the name after a kill is the export's or the user's
        // new one; where an earlier file stands and none waits aside, it never moved.
        fresh.added = !standsThere(QFileInfo(m.target));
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
        lock.reset();
        discard();
        tellKept();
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
    lock.reset();
    discard();
    tellKept();
    return false;
}
