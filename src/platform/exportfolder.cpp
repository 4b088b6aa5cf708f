#include "exportfolder.h"

#include "lockedfolder.h"
#include "wholefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A rename that also moves a link itself (QFile::rename will not take a dangling one) and never
// copies; a failure reaches the write watch.
bool renameEntry(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno != EXDEV) // the caller copies instead
        WriteWatch::report(to, errno);
    return false;
}

bool standsThere(const QFileInfo &info)
{
    return info.exists() || info.isSymLink();
}

// A free hidden name beside path for the file it replaces, kept until the export stands; only
// where the private folder lies on another file system than path.
QString asideName(const QString &path)
{
    const QFileInfo info(path);
    const QString stem = info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".replaced");
    QString name = stem;
    for (int n = 2; standsThere(QFileInfo(name)); ++n)
        name = stem + QString::number(n);
    return name;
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
    const QString target = m_target;
    LockedFolder::sweep(m_target, QLatin1String(StagingPrefix), [&target](const QString &staged) {
        return recover(target, staged + QLatin1Char('/'));
    });
    auto staging = std::make_unique<LockedFolder>(m_target, QLatin1String(StagingPrefix));
    if (!staging->isValid()) {
        WriteWatch::report(m_target, errno ? errno : EIO);
        return false;
    }
    m_staging = std::move(staging);
    m_batch = std::make_unique<SyncBatch>();
    return true;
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
    m_staging.reset(); // removes the private folder with what the run wrote in it
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it)
        QDir().rmdir(*it); // only when empty: what another program put there stays
    m_madeFolders.clear();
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
    bool ok = true;
    for (const QString &name : std::as_const(names)) {
        Placed p{m_target + name, QString()};
        if (!makeFolder(QFileInfo(p.target).path())) {
            ok = false;
            break;
        }
        const QFileInfo old(p.target);
        if (standsThere(old)) {
            // A folder of that name is not the export's to replace.
            if (old.isDir() && !old.isSymLink()) {
                WriteWatch::report(p.target, EISDIR);
                ok = false;
                break;
            }
            // The new file takes the permissions the user gave the earlier one.
            struct stat earlier = {};
            if (::lstat(QFile::encodeName(p.target).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode))
                ::chmod(QFile::encodeName(staged + name).constData(), earlier.st_mode & 07777);
            // The earlier file waits in the private folder, where the next export finds it should
            // this one be killed; beside its name only where that is another file system.
            p.aside = asides + name;
            if (!QDir().mkpath(QFileInfo(p.aside).path())) {
                WriteWatch::report(p.aside, errno ? errno : EIO);
                ok = false;
                break;
            }
            if (!renameEntry(p.target, p.aside)) {
                p.aside = asideName(p.target);
                if (errno != EXDEV || !renameEntry(p.target, p.aside)) {
                    ok = false;
                    break;
                }
            }
        }
        // Across file systems (a folder inside the target that is a mount or a link) the rename
        // becomes a copy.
        if (!renameEntry(staged + name, p.target) && !WholeFile::copyFile(staged + name, p.target)) {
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
        const int mark = ::open(QFile::encodeName(staged + QLatin1String(InstalledName)).constData(),
                                O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (mark >= 0)
            ::close(mark);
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
