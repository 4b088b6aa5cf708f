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
#include <sys/stat.h>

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

// A free hidden name beside path for the file it replaces, kept until the export stands.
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
    LockedFolder::sweep(m_target, QLatin1String(StagingPrefix));
    auto staging = std::make_unique<LockedFolder>(m_target, QLatin1String(StagingPrefix));
    if (!staging->isValid()) {
        WriteWatch::report(m_target, errno ? errno : EIO);
        return false;
    }
    m_staging = std::move(staging);
    return true;
}

QString ExportFolder::staging() const
{
    return m_staging ? m_staging->path() + QLatin1Char('/') : QString();
}

void ExportFolder::discard()
{
    m_staging.reset(); // removes the private folder with what the run wrote in it
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it)
        QDir().rmdir(*it); // only when empty: what another program put there stays
    m_madeFolders.clear();
}

bool ExportFolder::install(bool ready, WholeFile &file)
{
    // The export's own file is synced first: a disk too full for it fails the export before
    // anything in the folder moves.
    if (!ready || !m_staging || !file.finish()) {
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
        if (name != QLatin1String(LockedFolder::LockName))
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
            p.aside = asideName(p.target);
            if (!renameEntry(p.target, p.aside)) {
                ok = false;
                break;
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
