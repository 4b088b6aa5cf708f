#pragma once

#include <QString>

#include <functional>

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
    // start with prefix, in exactly its letters, and that hold a lock file nobody holds. Only
    // those can be told from a folder of the user's own. Folders of runs still going, in this or
    // another copy of the program, stay; a link is never followed. Before each goes, recover (when
    // given) is called with its path, while the lock is held; the folder stays when it says false.
    static void sweep(const QString &parent, const QString &prefix,
                      const std::function<bool(const QString &path)> &recover = {});

private:
    QString m_path;
    int m_lock = -1;
};
