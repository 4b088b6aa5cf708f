#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Finds a running copy of the program through a lock file in the data folder that holds the
// running copy's process id. The lock lives as long as this copy runs.
class RunningCopy
{
public:
    explicit RunningCopy(const QString &lockFilePath);
    ~RunningCopy();

    // Why the lock could not be taken: another live copy holds it, the data folder itself lets no
    // file be made (a full disk, a disk that can only be read, a folder of another user or one
    // this user may not write in), or what stands at the lock's name is no lock this program
    // makes (a link, a pipe, a device, a folder, a file far too large), which is not read.
    enum class Failure { None, OtherCopy, DiskFull, ReadOnly, OtherUser, NotWritable, NotALock, Unknown };

    // True when this copy now holds the lock; false when it could not be taken (failure() says why).
    bool acquire();
    Failure failure() const { return m_failure; }
    // Whether this copy holds the lock (acquire() succeeded).
    bool isHeld() const { return m_lock->isLocked(); }
    // The system's error number behind a failure of the folder; 0 when none.
    int error() const { return m_error; }
    // The folder the lock file is in, and the lock file.
    QString folder() const;
    QString path() const { return m_path; }
    // A lock holds a process id, a program and a host name: a few lines.
    static constexpr qint64 MaxLockBytes = 4096;
    // The process id of the copy that holds the lock (0 when none or unknown).
    qint64 otherPid() const;
    // Ends the other copy by its id, then takes the lock. True when it was ended.
    bool endOther();
    void release();

private:
    // Why no file can be made in the folder, found by making one.
    void diagnoseFolder();

    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
    Failure m_failure = Failure::None;
    int m_error = 0;
};
