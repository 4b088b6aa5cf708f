#include "exportfolder.h"

#include "lockedfolder.h"
#include "pathutils.h"
#include "wholefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

QMutex recordLock;
QString recordFile; // under recordLock

// The entries of the record, each a private folder's path; within the bounds, the newest last.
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
    // The entry is to last before any file moves, also inside a batch of the caller's.
    if (WholeFile::writeFile(recordFile, bytes) && SyncBatch::current())
        SyncBatch::current()->sync();
}

// Whether a recorded path may be one of our private folders: a folder itself, named in the
// prefix's exact letters, reached through no link at all.
bool recordedStaging(const QString &path)
{
    const QFileInfo info(path);
    return path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path &&
           info.fileName().startsWith(QLatin1String(ExportFolder::StagingPrefix)) && !info.isSymLink() &&
           info.isDir() && info.canonicalFilePath() == path;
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

bool ExportFolder::makeFolder(const QString &path)
{
    // Each missing folder on the way is made (and remembered) one by one, so that a failure takes
    // away only folders of this run.
    QStringList missing;
    for (QString p = QDir::cleanPath(path); !p.isEmpty() && !standsThere(QFileInfo(p));
         p = QFileInfo(p).path()) {
        missing.prepend(p);
        if (p == QFileInfo(p).path())
            break;
    }
    for (const QString &p : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(p).constData(), 0777) != 0) {
            WriteWatch::report(p, errno);
            return false;
        }
        m_madeFolders << p;
    }
    if (QFileInfo(path).isDir())
        return true;
    WriteWatch::report(QDir::cleanPath(path), ENOTDIR); // a file stands where the folder must be
    return false;
}

bool ExportFolder::open()
{
    if (m_staging)
        return true;
    if (!makeFolder(m_target))
        return false;
    settle(m_target);
    // Also those that hold earlier files beside them in the folders right inside, where such a
    // folder lies on another file system (deeper ones are settled once the export writes there).
    struct stat home = {};
    if (::stat(QFile::encodeName(m_target).constData(), &home) == 0) {
        const QFileInfoList inside =
            QDir(m_target).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo &folder : inside) {
            struct stat there = {};
            if (!folder.fileName().startsWith(QLatin1String(StagingPrefix)) &&
                ::stat(QFile::encodeName(folder.filePath()).constData(), &there) == 0 &&
                there.st_dev != home.st_dev)
                settle(folder.filePath() + QLatin1Char('/'));
        }
    }
    auto staging = std::make_unique<LockedFolder>(m_target, QLatin1String(StagingPrefix));
    if (!staging->isValid()) {
        WriteWatch::report(m_target, errno ? errno : EIO);
        return false;
    }
    m_staging = std::move(staging);
    m_batch = std::make_unique<SyncBatch>();
    return true;
}

void ExportFolder::settle(const QString &folder)
{
    LockedFolder::sweep(folder, QLatin1String(StagingPrefix), [&folder](const QString &staged) {
        return recover(folder, staged + QLatin1Char('/'));
    });
}

void ExportFolder::keepRecord(const QString &file)
{
    const QMutexLocker locker(&recordLock);
    recordFile = file;
}

void ExportFolder::record(const QString &staged)
{
    const QString path = QFileInfo(staged).canonicalFilePath();
    const QMutexLocker locker(&recordLock);
    if (recordFile.isEmpty() || path.isEmpty() || path.contains(QLatin1Char('\n')))
        return;
    QList<QByteArray> entries = readRecord();
    entries << QFile::encodeName(path);
    if (entries.size() > MaxRecorded)
        entries.removeFirst();
    writeRecord(entries);
    m_recorded << path;
}

void ExportFolder::recoverRecorded()
{
    const QMutexLocker locker(&recordLock);
    const QList<QByteArray> entries = readRecord();
    QList<QByteArray> kept;
    for (const QByteArray &entry : entries) {
        const QString staged = QFile::decodeName(entry);
        if (!recordedStaging(staged))
            continue;
        // As the next export into that folder would: only folders whose lock nobody holds.
        settle(QFileInfo(staged).path() + QLatin1Char('/'));
        if (QFileInfo::exists(staged + QLatin1Char('/') + QLatin1String(LockedFolder::LockName)))
            kept << entry;
    }
    if (kept != entries)
        writeRecord(kept);
}

bool ExportFolder::recover(const QString &target, const QString &staged)
{
    const QString asides = staged + QLatin1String(AsideFolder) + QLatin1Char('/');
    if (!QFileInfo(asides).isDir() || QFileInfo(asides).isSymLink())
        return true; // killed before it moved anything
    // Once the export's own file stood only the earlier files were left to go (with the private
    // folder); before, each goes back to its name.
    if (QFileInfo::exists(staged + QLatin1String(InstalledName)))
        return true;
    bool back = true;
    const QDir from(asides);
    QDirIterator it(asides, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString aside = it.next();
        const QString name = from.relativeFilePath(aside);
        if (!name.startsWith(QLatin1String("../")) && !renameEntry(aside, target + name))
            back = false;
    }
    return back; // an earlier file that could not go back is kept with the folder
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
    m_besides.clear();
    m_staging.reset(); // removes the private folder with what the run wrote in it
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it)
        QDir().rmdir(*it); // only when empty: what another program put there stays
    m_madeFolders.clear();
    if (!m_recorded.isEmpty()) {
        const QMutexLocker locker(&recordLock);
        QList<QByteArray> entries = readRecord();
        for (const QString &path : std::as_const(m_recorded))
            entries.removeAll(QFile::encodeName(path));
        writeRecord(entries);
        m_recorded.clear();
    }
}

LockedFolder *ExportFolder::besideStaging(const QString &folder)
{
    const auto found = m_besides.find(folder);
    if (found != m_besides.end())
        return found->second.get();
    auto made = std::make_unique<LockedFolder>(folder, QLatin1String(StagingPrefix));
    if (!made->isValid()) {
        WriteWatch::report(folder, errno ? errno : EIO);
        return nullptr;
    }
    record(made->path());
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

    struct Placed
    {
        QString target;
        QString aside; // the file it replaced, until the export stands
    };
    QList<Placed> placed;
    QSet<QString> folders; // those that got new names
    const QString asides = staged + QLatin1String(AsideFolder) + QLatin1Char('/');
    // Earlier files that a killed export left aside on another file system go back (or go)
    // before anything of this one moves there.
    struct stat home = {};
    ::stat(QFile::encodeName(staged).constData(), &home);
    QSet<QString> checked;
    for (const QString &name : std::as_const(names)) {
        const QString folder = QFileInfo(m_target + name).path() + QLatin1Char('/');
        struct stat there = {};
        if (!checked.contains(folder) && ::stat(QFile::encodeName(folder).constData(), &there) == 0 &&
            there.st_dev != home.st_dev)
            settle(folder);
        checked.insert(folder);
    }
    bool recorded = false;
    bool ok = true;
    for (const QString &name : std::as_const(names)) {
        Placed p{m_target + name, QString()};
        if (!makeFolder(QFileInfo(p.target).path())) {
            ok = false;
            break;
        }
        const QFileInfo old(p.target);
        QString from = staged + name; // the new file, on the target's file system once it moves
        if (standsThere(old)) {
            // A folder of that name is not the export's to replace.
            if (old.isDir() && !old.isSymLink()) {
                WriteWatch::report(p.target, EISDIR);
                ok = false;
                break;
            }
            // The new file takes the permissions the user gave the earlier one.
            struct stat earlier = {};
            const bool plain =
                ::lstat(QFile::encodeName(p.target).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode);
            if (plain)
                ::chmod(QFile::encodeName(from).constData(), earlier.st_mode & 07777);
            // The earlier file waits in the private folder, where the next export or start finds
            // it should this one be killed.
            if (!recorded) {
                record(staged);
                recorded = true;
            }
            p.aside = asides + name;
            if (!QDir().mkpath(QFileInfo(p.aside).path())) {
                WriteWatch::report(p.aside, errno ? errno : EIO);
                ok = false;
                break;
            }
            if (!renameEntry(p.target, p.aside)) {
                p.aside.clear();
                // On another file system: in a private folder of the same kind made there, the
                // new file copied in first, so that the earlier one moves only once it can be
                // replaced by a rename.
                LockedFolder *beside =
                    errno == EXDEV ? besideStaging(old.path() + QLatin1Char('/')) : nullptr;
                const QString copy = beside ? beside->path() + QLatin1Char('/') + old.fileName() : QString();
                if (!beside || !WholeFile::copyFile(from, copy)) {
                    ok = false;
                    break;
                }
                if (plain)
                    ::chmod(QFile::encodeName(copy).constData(), earlier.st_mode & 07777);
                from = copy;
                p.aside = beside->path() + QLatin1Char('/') + QLatin1String(AsideFolder) + QLatin1Char('/') +
                          old.fileName();
                if (!renameEntry(p.target, p.aside)) {
                    if (errno == EXDEV)
                        WriteWatch::report(p.target, EXDEV); // a mount at the file itself
                    ok = false;
                    break;
                }
            }
        }
        // Across file systems (a folder inside the target that is a mount or a link) the rename
        // becomes a copy.
        if (!renameEntry(from, p.target) && (errno != EXDEV || !WholeFile::copyFile(from, p.target))) {
            if (!p.aside.isEmpty())
                renameEntry(p.aside, p.target);
            ok = false;
            break;
        }
        folders.insert(QFileInfo(p.target).path());
        placed << p;
    }
    for (const QString &folder : std::as_const(folders))
        WholeFile::syncFolder(folder);
    if (ok && file.commit()) {
        // Marked before the earlier files go: a kill from here on completes the export.
        QStringList marked{staged};
        for (const auto &[folder, beside] : m_besides)
            marked << beside->path() + QLatin1Char('/');
        for (const QString &folder : std::as_const(marked)) {
            const int mark = ::open(QFile::encodeName(folder + QLatin1String(InstalledName)).constData(),
                                    O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (mark >= 0)
                ::close(mark);
        }
        for (const Placed &p : std::as_const(placed)) {
            if (!p.aside.isEmpty())
                QFile::remove(p.aside);
        }
        m_madeFolders.clear(); // they hold the export now
        discard();
        return true;
    }
    file.cancelWriting();
    for (auto p = placed.crbegin(); p != placed.crend(); ++p) {
        QFile::remove(p->target);
        if (!p->aside.isEmpty())
            renameEntry(p->aside, p->target);
    }
    passOnFailure();
    discard();
    return false;
}
