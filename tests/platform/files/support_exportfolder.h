#pragma once

// What the export folder's tests share: small folders of an earlier export and the user's files,
// exports run (and killed) in a process of their own, and the lists they leave edited as a disk
// attached again or an earlier version would leave them.
#include "platform/files/exportfolder.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

void put(const QString &path, const QByteArray &bytes);

QByteArray contentOf(const QString &path);

// Every entry below a folder, hidden ones too, with the content of each file.
QStringList tree(const QString &root);

// The files of an earlier export in a folder, and beside them the user's own.
const QMap<QString, QByteArray> &earlierExport();

// The next export into it: new versions of both files, a clip of a name the earlier one lacked,
// and a picture in a folder it lacked.
const QMap<QString, QByteArray> &nextExport();

// What tree() gives for a folder holding these files and the user's notes.txt.
QStringList treeOf(const QMap<QString, QByteArray> &files);

void putFiles(const QString &folder, const QMap<QString, QByteArray> &files);

// The private folders of exports in folder (not the lock a killed one left).
QStringList privateFoldersIn(const QString &folder);

// The record of installs under way in a data folder of its own inside dir (not beside an
// export's list, whose folder killExport() holds locked).
QString recordIn(const QTemporaryDir &dir);

// A folder holding an earlier export and the user's notes.txt, the list beside it, and the record
// of installs under way kept (in a data folder of its own) while this stands.
struct EarlierExport
{
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/lesson_Files");
    const QString list = dir.filePath(QStringLiteral("lesson.txt"));
    const QString record = recordIn(dir);

    EarlierExport()
    {
        putFiles(folder, earlierExport());
        put(folder + QStringLiteral("/notes.txt"), "the user's");
        put(list, "old list");
        ExportFolder::keepRecord(record);
    }
    ~EarlierExport() { ExportFolder::keepRecord(QString()); }
};

// Where an export in a process of its own is killed: with its files staged, before its install
// began; or with every file in place but the export's own file not yet.
enum class KilledAt { Staged, Moved };

// An export of files into folder, its list at list, run in a process of its own and held at the
// point (for Moved the test holds the lock of the list's folder, which the commit of a list
// written as a hidden file takes, so the export waits there). It is killed when this goes, unless
// it was let go on.
class ExportChild
{
public:
    ExportChild(const QString &folder, const QString &list, const QMap<QString, QByteArray> &files,
                KilledAt at, const QByteArray &listed = "new list");
    ~ExportChild();
    ExportChild(const ExportChild &) = delete;
    ExportChild &operator=(const ExportChild &) = delete;

    // Whether it got to the point.
    bool reached() const { return m_reached; }
    void kill();
    // Lets it go on to its end; true when its install said so.
    bool finish();

private:
    void letGo();

    int m_child = -1;
    int m_held = -1;
    int m_go = -1;
    bool m_reached = false;
};

// Runs an export of files into folder, its list at list, in a process of its own, and kills it
// at the point (see ExportChild); true when it got there.
bool killExport(const QString &folder, const QString &list, const QMap<QString, QByteArray> &files,
                KilledAt at, const QByteArray &listed = "new list");

// Takes back the moves of the killed install in folder (its one private folder's) of the files of
// these names, as a kill before those moves would have left them: each new file back in the
// private folder, and the earlier file waiting aside back at its name.
void undoMoves(const QString &folder, const QStringList &names);

// Rewrites each line of the list of what the killed install in folder moves (its one private
// folder's), as a disk attached again or an earlier version of the program would have it.
void editList(const QString &folder, const std::function<QByteArray(const QList<QByteArray> &fields)> &edit);

// The list as after the disk was attached again under another device number: every identity's
// device is another.
void shiftDevices(const QString &folder);

// The list as after the disk was attached again under the same device number by a file system
// that numbers its files anew at each mount (FAT, exFAT, FUSE): every identity's inode is another.
void renumberFiles(const QString &folder);

// Replaces the file at path by a copy of itself that keeps its time, as "cp -p" does: the same
// bytes, size and time in another inode.
void copyKeepingTime(const QString &path);

// From now on, in this process, every rename with a flag (no-replace, swap) is refused as FUSE,
// NFS and SMB refuse it.
bool refuseRenameFlags();

// Runs work in a process of its own whose renames with flags are refused; true when it ran and
// said true.
bool withoutRenameFlags(const std::function<bool()> &work);

// The list in the form the version before wrote: a file added where nothing stood is not told
// from one that replaced another.
void secondForm(const QString &folder);

// The list in the form an earlier version of the program wrote: no digest of what a file holds,
// and a folder beside named by its path alone.
void earlierForm(const QString &folder);

// Rewrites the file at path in place at the same size, its time kept (as "touch -r", a sync tool
// or an editor that keeps times would leave it).
void rewriteKeepingTime(const QString &path, const QByteArray &bytes);

// From now on, in this process, every swap of two names (the step that puts an earlier file back
// over the export's) fails as a failing disk would fail it.
bool failSwaps();

// An export of files (by default two) into folder, with its list at list; ready says whether it
// went well.
bool exportInto(const QString &folder, const QString &list, bool ready = true,
                const QMap<QString, QByteArray> &files = {{"audio/0001a.mp3", "new clip"},
                                                          {"All.MP3", "new merge"}});

// Every entry below a folder that only the program's own work leaves: its private folders, and
// files a file system keeps while they are open (FUSE's hidden files).
QStringList leftoversIn(const QString &root);
