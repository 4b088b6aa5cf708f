#pragma once

#include <QString>

#include <functional>

// A private working folder, its name a prefix and a random part, made by this run inside a parent
// folder and removed with all it holds when it goes. While it is in use this process holds a lock
// on its file ".lock", which the system lets go when the process ends in whatever way; so a
// folder whose lock nobody holds was left by a run that was killed, and sweep() removes it. The
// lock file is made first and removed last, so a folder being filled or emptied always has it
// (but for the moments between the folder and its lock file).
class LockedFolder
{
public:
    static constexpr const char *LockName = ".lock";
    // The random part: so many letters and digits.
    static constexpr int RandomLength = 6;

    // announce, when given, is told the folder's path before the folder is made (a caller that
    // records its folders, so that the record names it even if the run is killed at once).
    LockedFolder(const QString &parent, const QString &prefix,
                 const std::function<void(const QString &path)> &announce = {});
    ~LockedFolder();
    LockedFolder(const LockedFolder &) = delete;
    LockedFolder &operator=(const LockedFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // Without a final "/"; empty when the folder could not be made.
    QString path() const { return m_path; }
    // Removes the folder with everything in it, before it goes.
    void remove();
    // Lets go of the folder without removing it: what is in it is for the next sweep to settle.
    void release();

    // A path in parent of a name that prefix and a random part make, where nothing stands yet.
    static QString freePath(const QString &parent, const QString &prefix);
    // Whether a name is prefix and a random part, in exactly the letters a LockedFolder gives.
    static bool isOwnName(const QString &name, const QString &prefix);
    // Whose folders a sweep takes: this user's only, or, where the caller proves a folder its
    // own otherwise (by a record of what it made), anyone's: a share may show every file as
    // another user's.
    enum class Owners { Mine, Any };

    // Removes the folders of runs that were killed: this user's folders in parent whose names
    // have the whole form (isOwnName) and that hold a lock file nobody holds. Only those can be
    // told from a folder of the user's own. Folders of runs still going, in this or another copy
    // of the program, stay; a link is never followed. Before each goes, recover (when given) is
    // called with its path, while the lock is held; the folder stays when it says false.
    static void sweep(const QString &parent, const QString &prefix,
                      const std::function<bool(const QString &path)> &recover = {},
                      Owners owners = Owners::Mine);
    // sweep() for the one folder at path (without a final "/"); true when it is gone.
    static bool settle(const QString &path, const QString &prefix,
                       const std::function<bool(const QString &path)> &recover = {},
                       Owners owners = Owners::Mine);

private:
    QString m_path;
    int m_lock = -1;
};
