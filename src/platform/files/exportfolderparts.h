#pragma once

#include "placedlist.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QString>

#include <cerrno>
#include <sys/stat.h>

// What the parts of ExportFolder share: the export run (exportfolder.cpp, exportinstall.cpp), the
// record of installs under way (exportrecord.cpp) and the settling of what a killed export left
// (exportrecovery.cpp).
namespace ExportFolderParts {
// A rename that also moves a link itself (QFile::rename will not take a dangling one) and never
// copies; a failure reaches the write watch, except EXDEV, which the caller deals with (errno
// tells it).
bool renameEntry(const QString &from, const QString &to);

inline bool standsThere(const QFileInfo &info)
{
    return info.exists() || info.isSymLink();
}

// The status of what stands at path: the name itself, not where a link there leads.
inline bool statusAt(const QString &path, struct stat &info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

inline bool nothingAt(const QString &path)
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

bool mountOf(const QString &path, MountKey &key);

// Whether a path may be one of our private folders: absolute and clean, named in the exact form
// a private folder has, reached through no link at all. What stands there is not looked at.
bool isStagingPath(const QString &path);
// A path that may be one of our private folders (isStagingPath) where a folder, no link, stands.
bool isStagingFolder(const QString &path);
// The line of the record (of those given) that names the private folder at path under another
// path, where nothing stands now: the same folder reached at another path (a stick mounted
// elsewhere, a folder bound to another place), known by its name (the random part) and its
// folder's. Empty when none does.
QByteArray recordedElsewhere(const QList<QByteArray> &recorded, const QString &path);
// Whether a file system of the type (as the mount table names it) lies on a disk of this
// machine, where a look at a name never waits on a network.
bool isLocalDisk(const QByteArray &type);
// The mount points of local disks (isLocalDisk()), but the root, from the mount table as it is now.
QStringList localMounts();
// The private folder recorded at path, where nothing stands now, found at the same place inside
// another of the mounts given (localMounts()); empty when it is nowhere to be found.
QString foundElsewhere(const QString &path, const QStringList &mounts);

// Whether the export of a private folder stood: its export's own file was committed.
enum class Stood { Yes, No, Unknown };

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
bool settlePlaced(const QString &parent, const QString &folder, const PlacedList &list, Stood stood);

// Empties a private folder of an export in the order that keeps it settleable at every step:
// the earlier files first, then the list, then the mark; the rest, and the lock last, go with
// the folder. False (with the list and the mark kept) when an earlier file could not go.
bool clearPrivate(const QString &folder);

extern QMutex recordLock;
extern QString recordFile; // under recordLock

// Writes a file whole and makes it last before the caller goes on, also inside a batch of the
// caller's.
bool writeLasting(const QString &path, const QByteArray &bytes);

// The lines of the record, each a private folder's path or a folder made for a target (see
// PlacedList::madeLine()); within the bounds, the newest last.
QList<QByteArray> readRecord();
// 0 when written, else the system's error number.
int writeRecord(const QList<QByteArray> &entries);
} // namespace ExportFolderParts
