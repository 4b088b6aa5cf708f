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

    // True when this copy now holds the lock; false when another live copy holds it.
    bool acquire();
    // The process id of the copy that holds the lock (0 when none or unknown).
    qint64 otherPid() const;
    // Ends the other copy by its id, then takes the lock. True when it was ended.
    bool endOther();
    void release();

private:
    std::unique_ptr<QLockFile> m_lock;
};
