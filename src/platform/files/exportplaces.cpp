#include "exportfolder.h"

#include "exportfolderparts.h"
#include "lockedfolder.h"
#include "placedlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

using namespace ExportFolderParts;

namespace {
// The mount table is read to this size and so many mounts at most.
constexpr qint64 MaxMountTableBytes = 1 << 20;
constexpr int MaxMounts = 1024;

// A mount point of /proc/self/mountinfo, whose blanks and backslashes are written as octal.
QString unescaped(const QByteArray &field)
{
    QByteArray path;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && c < 256) {
                path += char(c);
                i += 3;
                continue;
            }
        }
        path += field.at(i);
    }
    return QFile::decodeName(path);
}

} // namespace

namespace ExportFolderParts {
bool isLocalDisk(const QByteArray &type)
{
    // Of FUSE file systems only those that serve a disk of this machine: any other may lie on a
    // network or a remote service, or front one (a folder bound through FUSE may be a share's).
    static const QSet<QByteArray> local{
        "ext2",  "ext3",    "ext4", "btrfs",    "xfs",     "vfat",       "msdos",        "exfat",    "ntfs",
        "ntfs3", "f2fs",    "jfs",  "reiserfs", "hfs",     "hfsplus",    "udf",          "iso9660",  "nilfs2",
        "tmpfs", "overlay", "zfs",  "bcachefs", "fuseblk", "fuse.exfat", "fuse.ntfs-3g", "fuse.ntfs"};
    return local.contains(type);
}

QStringList localMounts()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QStringList mounts;
    const QList<QByteArray> lines = table.read(MaxMountTableBytes).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 5 || dash + 1 >= fields.size() || !isLocalDisk(fields.at(dash + 1)))
            continue;
        const QString at = unescaped(fields.at(4));
        if (at != QLatin1String("/") && !mounts.contains(at))
            mounts << at;
        if (mounts.size() >= MaxMounts)
            break;
    }
    return mounts;
}

bool isStagingPath(const QString &path)
{
    const QFileInfo info(path);
    return path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path &&
           LockedFolder::isOwnName(info.fileName(), QLatin1String(ExportFolder::StagingPrefix)) &&
           QFileInfo(info.path()).canonicalFilePath() == info.path();
}

bool isStagingFolder(const QString &path)
{
    const QFileInfo info(path);
    return isStagingPath(path) && !info.isSymLink() && info.isDir();
}

QByteArray recordedElsewhere(const QList<QByteArray> &recorded, const QString &path)
{
    const QFileInfo found(path);
    const QString folderName = QFileInfo(found.path()).fileName();
    for (const QByteArray &line : recorded) {
        const QString named = QFile::decodeName(line);
        const QFileInfo was(named);
        if (!PlacedList::isMadeLine(line) && named.startsWith(QLatin1Char('/')) && named != path &&
            was.fileName() == found.fileName() && QFileInfo(was.path()).fileName() == folderName &&
            nothingAt(named))
            return line;
    }
    return QByteArray();
}

QString foundElsewhere(const QString &path, const QStringList &mounts)
{
    if (!path.startsWith(QLatin1Char('/')) || QDir::cleanPath(path) != path ||
        !LockedFolder::isOwnName(QFileInfo(path).fileName(), QLatin1String(ExportFolder::StagingPrefix)))
        return QString();
    // The same parts under each other mount point: at least the private folder and the folder
    // it lies in, at most all but the first part (where the disk was mounted is not known).
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString lock = QLatin1Char('/') + QLatin1String(LockedFolder::LockName);
    for (const QString &mount : mounts) {
        for (qsizetype from = 1; from + 2 <= parts.size(); ++from) {
            const QString there =
                QDir::cleanPath(mount + QLatin1Char('/') + parts.mid(from).join(QLatin1Char('/')));
            if (there != path && isStagingFolder(there) && !nothingAt(there + lock))
                return there;
        }
    }
    return QString();
}
} // namespace ExportFolderParts
