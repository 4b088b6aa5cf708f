#pragma once

#include "installlock.h"
#include "writewatch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include <map>
#include <memory>
#include <vector>

class LockedFolder;
class SyncBatch;
class WholeFile;

// The folder an export writes beside its file (a card list's or a set file's "_Files" folder). One
// may stand there already: an earlier export's, holding files the user has put into it since, or a
// link to a folder elsewhere. The export builds its files in a private folder inside it
// (staging(), under the names they are to have, each written as a WholeFile); install() then
// renames each over its own name only, together with committing the export's own file. Nothing
// else in the folder, and nothing a link leads to, is ever removed. A failure at any step, or an
// export that ends without install(), puts back every file that was replaced and takes away what
// the run wrote. A write that fails inside the private folder reaches the WriteWatch around the
// export under the name the file was to have in the folder.
//
// The files staged are synced together, once, before any takes its place (see SyncBatch). Before
// the first one moves, install() writes the list of what it moves (PlacedList): each new file's
// name and identity (inode, size, time and a digest of what it holds, which a rename and a
// remount keep), the folders it makes, and the identity the export's own file will have. While
// install() moves files, the earlier ones wait in the private folder (or, in a folder inside the
// target that lies on another file system, in a private folder of the same kind made there, which
// the new file is copied into first). An export killed at any moment is settled by the next export
// into the folder, or by the next start through the record of installs under way (keepRecord()),
// by the list alone: once the export's own file stood (or the install marked it so) the new export
// stays whole; before, each file the list names goes where the very file the export put there
// still stands, giving way to its earlier one, and a folder it made goes when empty. A file
// someone put or changed there since (another inode, size, time or content) stays, and its earlier
// copy is let go; so the folder holds the earlier export or the new one, whole, with the user's
// own files and changes. Where it cannot be told whose a file is (a list of the earlier form, a
// file that cannot be read) or whether the export stood, nothing is removed: the earlier file is
// kept beside the one at its name under a name that says so ("0001a (earlier).mp3"), and the
// folder is told (setKeptNotice()). A replaced file's new version keeps the earlier one's
// permissions.
class ExportFolder
{
public:
    // The private folder's name: this and a random part (see LockedFolder). One left by an export
    // that was killed goes at the next export into the same folder, or at the next start, as the
    // record names each from before it is made.
    static constexpr const char *StagingPrefix = ".exporting-";
    // In the private folder: the files install() replaced, under their names in the target,
    // until the export stands; the folders it adds, until they move into place; the list of what
    // it moves; and the mark that the export stands.
    static constexpr const char *AsideFolder = ".replaced";
    static constexpr const char *MadeFolder = ".made";
    static constexpr const char *PlacedName = ".placed";
    static constexpr const char *InstalledName = ".installed";
    // The folder (in a private folder) where a start puts what stands at a name, under that name,
    // while the earlier file takes the name, on a file system that cannot swap two names in one
    // step; a start killed between finds it there.
    static constexpr const char *TakenName = ".taken";
    // The record of installs under way holds at most so many private folders, one a line, and
    // is read only to this size; an older entry gives way to a newer one.
    static constexpr int MaxRecorded = 64;
    static constexpr qint64 MaxRecordBytes = 256 * 1024;
    // The list of what an install moves is written and read only to this size (some 300,000
    // files); an export of more fails before anything moves.
    static constexpr qint64 MaxPlacedBytes = 32 << 20;
    // An earlier file kept beside the one at its name is named "<name> (earlier).<suffix>", or
    // with a number after the word where that is taken, up to so many.
    static constexpr const char *KeptWord = "earlier";
    static constexpr int MaxKeptNames = 100;

    explicit ExportFolder(const QString &target);
    ~ExportFolder();
    ExportFolder(const ExportFolder &) = delete;
    ExportFolder &operator=(const ExportFolder &) = delete;

    // Makes the target when it is missing, and the private folder in it. False when either
    // cannot be made (a file stands at the target's name, the place cannot be written).
    bool open();
    // Where the export writes its files; empty until open() succeeded.
    QString staging() const;
    // When ready: puts each staged file over its own name in the target and commits file; the
    // files that were replaced go once both stand. When not ready, or when a step fails, the
    // target and the file stay as they were and the file's writing is cancelled. True when
    // everything is in place.
    bool install(bool ready, WholeFile &file);

    // The file (in the data folder) that lists the private folders of exports under way, each
    // written into it whole before the folder is made, and the folders an export makes for its
    // target, by their identity, before they take their names (they are made under a private
    // name); an export whose line the record cannot take does not begin. Empty (the default)
    // keeps no record.
    static void keepRecord(const QString &file);
    // At start: each private folder the record names, exactly, that a killed export left is
    // settled as the next export into that folder would settle it, and goes; one that is only
    // begun or emptied (no lock file, no file in it) goes too. Then each folder made for a target
    // goes where it is the very folder made, and empty. Nothing else is touched: an entry that is
    // no private folder of ours (another spelling, no lock or one held, a link on the way) is
    // left alone. The record then lists only what is still in use, holds a file that could not
    // go back, or lies where nothing stands now (its disk not attached): those wait for a later
    // start.
    // Lines whose place is among leftOut (see unansweredPlaces()) are not looked at: they wait in
    // the record for a later start.
    static void recoverRecorded(const QStringList &leftOut = {});
    // The folders the record's lines lie in that do not answer a look-up within waitMs (a share
    // whose server went away, a disk that does not wake), for recoverRecorded() to leave out.
    // Each folder is looked at on a thread of its own; one that does not answer is left to end
    // on its own, whenever the folder answers.
    static QStringList unansweredPlaces(int waitMs);
    static constexpr int AnswerMs = 3000;
    // The private folder or made folder recoverRecorded() settles now (from any thread); empty
    // between them.
    static QString settlingAt();
    // How many bytes recoverRecorded() may read at most to tell whose the files are: the sizes of
    // the files that the lists of the recorded private folders name (see PlacedList::bytesRead()).
    static qint64 recordedBytes();
    // The work recoverRecorded() has to do, and how much of it this process has done so far
    // (from any thread), for a progress that follows what remains: the bytes it reads, and a step
    // for each file it puts back, lets go or keeps, counted as FileWork bytes whether the file's
    // bytes were read or not.
    static constexpr qint64 FileWork = 64 * 1024;
    static qint64 recordedWork(const QStringList &leftOut = {});
    static qint64 settledWork();
    // Told, once, the folders where earlier files were kept beside the files at their names since
    // it was last told (by a start or by an export settling a killed one); from any thread. The
    // folders wait for it while none is set.
    static void setKeptNotice(const std::function<void(const QStringList &folders)> &notice);

private:
    struct Tally
    {
        qint64 bytes = 0;
        qint64 files = 0;
    };
    static Tally recordedTally(const QStringList &leftOut);
    void discard();
    // Adds a private folder to the record, before it is made. False, and reported under the
    // record, when the record could not take it: a kill would leave a folder that nothing
    // settles, so the caller makes none.
    bool record(const QString &staged);
    bool recordLines(const QList<QByteArray> &lines);
    // Makes the target where it is missing (see the record of installs under way); false, and
    // reported, when it cannot be made.
    bool makeTarget();
    // The private folder for earlier files of folder (which ends with "/"), where that is on
    // another file system than the target's own; made, after the folders killed exports left
    // there are settled, at its first use. Null when it cannot be made.
    LockedFolder *besideStaging(const QString &folder);
    // Hands a failure met while the export ran to the watch around it.
    void passOnFailure();
    // Settles what an install() in the private folder at staged (which ends with "/") did before
    // it was killed, by its list, holding the target's lock (waiting for it or not); false when
    // the lock is another's, or an earlier file could not be put back or a folder beside it could
    // not be settled (it then stays for the next time).
    static bool recover(const QString &target, const QString &staged, InstallLock::Wait wait);
    // recoverRecorded() with the record's lock held.
    static void recoverLines(const QStringList &leftOut);
    // Hands the folders where earlier files were kept to the notice.
    static void tellKept();
    // recover() for each private folder in folder (which ends with "/") that a killed run left
    // (under the folder's lock), then its removal.
    static void settle(const QString &folder);

    WriteWatch m_watch;
    QString m_target;          // ends with "/"
    QStringList m_madeFolders; // the folders this run made, outermost first
    std::unique_ptr<LockedFolder> m_staging;
    std::unique_ptr<SyncBatch> m_batch; // the staged files, from open() to install()
    // The private folders for earlier files on other file systems, by the folder they serve.
    std::map<QString, std::unique_ptr<LockedFolder>> m_besides;
    std::vector<std::unique_ptr<InstallLock>> m_besideLocks; // the folders they serve, held

    QList<QByteArray> m_recorded; // this run's lines in the record
};
