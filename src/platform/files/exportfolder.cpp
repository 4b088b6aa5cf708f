#include "exportfolder.h"

#include "exportfolderparts.h"
#include "lockedfolder.h"
#include "pathutils.h"
#include "placedlist.h"
#include "wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace ExportFolderParts;

namespace ExportFolderParts {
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
} // namespace ExportFolderParts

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
    // The folders settled here wait InstallLock::WaitMs in all for other copies of the program.
    const InstallLock::SharedWait oneWait;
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
    bool unrecorded = false;
    auto staging = std::make_unique<LockedFolder>(
        m_target, QLatin1String(StagingPrefix),
        [this, &unrecorded](const QString &path) { unrecorded = !record(path) || unrecorded; });
    if (unrecorded || !staging->isValid()) {
        if (!unrecorded)
            WriteWatch::report(m_target, errno ? errno : EIO);
        staging.reset(); // one made all the same is empty, and goes
        discard();
        return false;
    }
    m_staging = std::move(staging);
    m_batch = std::make_unique<SyncBatch>();
    return true;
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
    if (!record(made))
        return false;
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
    if (ok && !recordLines(lines))
        ok = false;
    if (ok) {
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

QString ExportFolder::staging() const
{
    return m_staging ? m_staging->path() + QLatin1Char('/') : QString();
}

void ExportFolder::discard()
{
    // The locks of the folders beside go before their private folders: a kill meanwhile leaves
    // those (and the record's lines) for the next start, which takes the locks' files over.
    m_besideLocks.clear();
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
        qsizetype removed = 0;
        for (const QByteArray &line : std::as_const(m_recorded)) {
            if (PlacedList::isMadeLine(line) || nothingAt(QFile::decodeName(line)))
                removed += entries.removeAll(line);
        }
        if (removed > 0)
            writeRecord(entries);
        m_recorded.clear();
    }
}

LockedFolder *ExportFolder::besideStaging(const QString &folder)
{
    const auto found = m_besides.find(folder);
    if (found != m_besides.end())
        return found->second.get();
    // What is moved there is another folder's: its own lock keeps it, until the install is done.
    auto lock = std::make_unique<InstallLock>(folder, InstallLock::Wait::Bounded);
    if (!lock->isHeld()) {
        WriteWatch::report(QDir::cleanPath(folder), lock->error());
        return nullptr;
    }
    m_besideLocks.push_back(std::move(lock));
    bool unrecorded = false;
    auto made = std::make_unique<LockedFolder>(
        folder, QLatin1String(StagingPrefix),
        [this, &unrecorded](const QString &path) { unrecorded = !record(path) || unrecorded; });
    if (unrecorded || !made->isValid()) {
        if (!unrecorded)
            WriteWatch::report(folder, errno ? errno : EIO);
        return nullptr; // one made all the same is empty, and goes
    }
    const QString asides = made->path() + QLatin1Char('/') + QLatin1String(AsideFolder);
    if (::mkdir(QFile::encodeName(asides).constData(), 0700) != 0) {
        WriteWatch::report(asides, errno);
        return nullptr;
    }
    return m_besides.emplace(folder, std::move(made)).first->second.get();
}
