#pragma once

#include <QString>

// A private working folder, its name a prefix and a random part, made by this run inside a parent
// folder and removed with all it holds when it goes. While it is in use this process holds a lock
// on its file ".lock", which the system lets go when the process ends in whatever way; so a
// folder whose lock nobody holds was left by a run that was killed, and sweep() removes it.
class LockedFolder
{
public:
    static constexpr const char *LockName = ".lock";

    LockedFolder(const QString &parent, const QString &prefix);
    ~LockedFolder();
    LockedFolder(const LockedFolder &) = delete;
    LockedFolder &operator=(const LockedFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // Without a final "/"; empty when the folder could not be made.
    QString path() const { return m_path; }
    // Removes the folder with everything in it, before it goes.
    void remove();

    // Removes the folders of runs that were killed: this user's folders in parent whose names
    // start with prefix and whose lock nobody holds (or, without a lock file, that are older than
    // an hour). Folders of runs still going, in this or another copy of the program, stay; a
    // link is never followed.
    static void sweep(const QString &parent, const QString &prefix);

private:
    QString m_path;
    int m_lock = -1;
};
