#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// The one way the program writes a file that replaces another (or that another step will read as
// whole). The bytes go into a hidden file beside the target; every write is checked, the data is
// synced, and only then does the file take the target's name, after which the folder is synced
// too. Any failure on the way (a full disk, a read-only one, a write cut short) removes the
// hidden file, leaves an earlier file of that name exactly as it was, makes commit() false and is
// reported to the WriteWatch in force. QSaveFile is not enough: in Qt 6.4 its commit() can
// succeed after the flush of its last buffered bytes failed, putting a cut or empty file in place.
//
// Writes go straight to the system, at the device's position (seek() may go back, as a wave
// header written last needs). A link at the target is followed: the file it leads to is replaced,
// and an earlier file's permissions are kept.
class WholeFile : public QIODevice
{
public:
    explicit WholeFile(const QString &path);
    ~WholeFile() override; // an uncommitted file goes
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // The target.
    QString fileName() const { return m_target; }

    // Write only; false (and reported) when the hidden file cannot be made.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    // Closing without commit() is cancelWriting().
    void close() override;

    // Syncs and closes the hidden file, leaving the target untouched; false when anything failed
    // so far (the hidden file is then gone). For a caller that puts other files in place between
    // the two steps.
    bool finish();
    // finish() when not yet done, then the rename over the target and the folder's sync. True
    // only when the whole file stands at the target.
    bool commit();
    // Drops the hidden file; the target stays as it was.
    void cancelWriting();

    // The system's error number of the first failure; 0 while there is none.
    int failure() const { return m_error; }

    // bytes as the whole file at path.
    static bool writeFile(const QString &path, const QByteArray &bytes);
    // A copy of the file from as the whole file at to; false also when from cannot be read whole.
    static bool copyFile(const QString &from, const QString &to);
    // Makes the entries of a folder (names renamed into it) last; true when the system took it.
    static bool syncFolder(const QString &folder);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fail(int error);
    // Closes and removes the hidden file, if any.
    void dropHidden();

    QString m_target;    // after links
    QByteArray m_hidden; // the hidden file's native path while it exists
    int m_fd = -1;
    int m_error = 0;
    qint64 m_size = 0;
    bool m_finished = false;
};
