#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/stat.h>
#include <sys/types.h>

// The one way the program writes a file that replaces another (or that another step will read as
// whole). The bytes go into a file that has no name yet (or, where the file system cannot make
// one, a hidden file beside the target); every write is checked, the data is synced, and only
// then does the file take the target's name, after which the folder is synced too. Any failure on
// the way (a full disk, a read-only one, a write cut short) drops the unnamed file, leaves an
// earlier file of that name exactly as it was, makes commit() false and is reported to the
// WriteWatch in force. QSaveFile is not enough: in Qt 6.4 its commit() can succeed after the flush
// of its last buffered bytes failed, putting a cut or empty file in place.
//
// A process killed while writing leaves nothing where the system makes unnamed files; elsewhere
// its hidden file (HiddenPrefix, 13 random letters and digits, "-" and the target's name) stays
// locked while it is written, and the first write of a later run into that folder removes every
// file of that whole form that nobody holds (sweep()).
//
// Writes go straight to the system, at the device's position (seek() may go back, as a wave
// header written last needs). An earlier file that cannot be written to (read-only, 0444) is
// refused, not replaced. A link at the target is followed only where the system itself would
// follow it for this user (see openTarget()): the file it leads to is replaced, and an earlier
// file's permissions are kept. In the program's own folder (setOwnFolder()) a link is never
// followed: what is written there replaces the entry at the target's name, link or file, and a
// link at a folder on its way refuses the write.
class WholeFile : public QIODevice
{
public:
    // The start of the hidden files' names.
    static constexpr const char *HiddenPrefix = ".writing-";

    explicit WholeFile(const QString &path);
    ~WholeFile() override; // an uncommitted file goes
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // The target, once open() has followed links.
    QString fileName() const { return m_target; }

    // Write only; false (and reported) when the file cannot be made or the target is refused.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    // Closing without commit() is cancelWriting().
    void close() override;

    // Syncs the new file, leaving the target untouched; false when anything failed so far (the
    // new file is then gone). For a caller that puts other files in place between the two steps.
    bool finish();
    // finish() when not yet done, then the rename over the target and the folder's sync. True
    // only when the whole file stands at the target.
    bool commit();
    // Drops the new file; the target stays as it was.
    void cancelWriting();
    // The new file's status (its device, inode, size and time, which it keeps once in place)
    // while it is open; false after commit() or a failure.
    bool newFileStatus(struct stat &info) const;
    // A descriptor that reads the new file (from its start) while it is open, for the caller to
    // close; -1 after commit() or a failure.
    int openNewFile() const;

    // The system's error number of the first failure; 0 while there is none.
    int failure() const { return m_error; }

    // Told the bytes copied so far as a copy goes on, at least every CopyStep bytes; false stops
    // the copy.
    using CopyProgress = std::function<bool(qint64 copied)>;
    static constexpr qint64 CopyStep = 1 << 16;

    // Writes the whole content of the plain file from at the position; false (and reported)
    // when it cannot be read to its end or a write fails, false (unreported) when going stopped it.
    bool copyFrom(const QString &from, const CopyProgress &going = {});

    // bytes as the whole file at path.
    static bool writeFile(const QString &path, const QByteArray &bytes);
    // A copy of the file from as the whole file at to; false also when from cannot be read whole.
    static bool copyFile(const QString &from, const QString &to, const CopyProgress &going = {});
    // Makes the entries of a folder (names renamed into it) last; true when the system took it.
    static bool syncFolder(const QString &folder);
    // Removes the hidden files of killed writes from folder: plain files whose names have the
    // whole form of the hidden names, and whose lock nobody holds, whoever the disk shows as their
    // owner (a share may show every file as another user's). A write still going holds its file's
    // lock; a name that only begins like one (".writing-notes.txt") is the user's.
    static void sweep(const QString &folder);
    // Where a write to path lands: path itself, or the file a link there leads to where the
    // system would follow that link for this user. Empty, with the error number in error, when a
    // link is refused.
    static QString openTarget(const QString &path, int *error = nullptr);
    // Where open() will write the file for path (fileName() once open): the entry itself in the
    // program's own folder, else openTarget(). Empty when the write is refused.
    static QString landing(const QString &path, int *error = nullptr);
    // The folder whose entries the program lays and replaces itself (its data folder), with all
    // folders inside it; empty (the default) for none. Below the folders inside it named in
    // linkable (relative to it), a link on the way is the user's (a set's media kept on another
    // disk) and leads where the system leads; above them, and elsewhere in it, none is followed.
    // From any thread.
    static void setOwnFolder(const QString &folder, const QStringList &linkable = {});
    // Whether path lies in the program's own folder.
    static bool inOwnFolder(const QString &path);
    // Whether path, in the program's own folder, is reached through folders of its own only: no
    // link stands at a folder on its way (one outside the program's folder is always so).
    static bool reachedPlainly(const QString &path);
    // Makes folder and the folders on its way where missing; in the program's own folder only
    // through folders of its own: a link on the way is refused (ELOOP), nothing is made where it
    // leads. False, and reported, when the folder is not there.
    static bool makeFolder(const QString &folder);
    // Whether new files start without a name where the file system allows it (the default);
    // the tests turn it off to reach the hidden files every file system has.
    static void useUnnamedFiles(bool use);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    // The part of path below the program's own folder; empty outside it.
    static QString ownPart(const QString &path);
    bool fail(int error);
    // Closes and removes the new file, if any.
    void dropHidden();
    bool makeNamed(const QByteArray &folder, const QByteArray &name);

    QString m_target;    // after links
    QByteArray m_hidden; // the hidden file's native path while it has one
    int m_fd = -1;
    int m_error = 0;
    qint64 m_size = 0;
    bool m_unnamed = false;
    bool m_synced = false;
};

// Durability once for many files. While a batch stands on a thread, the files that thread commits
// are not synced one by one: a lasting batch's sync() makes all of them last in one step for each
// file system written to, and a scratch batch (files the run deletes again) never syncs them.
// Batches nest; the innermost one holds.
class SyncBatch
{
public:
    enum Kind { Lasting, Scratch };

    explicit SyncBatch(Kind kind = Lasting);
    ~SyncBatch(); // a lasting batch syncs what it still holds
    SyncBatch(const SyncBatch &) = delete;
    SyncBatch &operator=(const SyncBatch &) = delete;

    // The data and names of every file committed in the batch so far, made to last; false (and
    // reported under the folder) when the system says a write of that file system failed.
    bool sync();
    // Lets go of what the batch holds unsynced: those files are being removed.
    void drop();

    // The batch in force on this thread, or none.
    static SyncBatch *current();
    Kind kind() const { return m_kind; }
    // A file was written into folder (its file system is synced with the batch).
    void note(const QByteArray &folder, dev_t device);

private:
    SyncBatch *m_outer = nullptr;
    Kind m_kind;
    struct Folder
    {
        QString path;
        int fd;
    };
    QSet<dev_t> m_devices;
    QList<Folder> m_folders; // one open folder of each file system written to
};
