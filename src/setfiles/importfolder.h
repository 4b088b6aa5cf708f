#pragma once

#include <QString>

// The private temporary folder an archive is unpacked into: "quendal-import-" and a random part
// in the system's temporary folder, made by this run and removed with all it holds when it goes.
// While it is in use this process holds a lock on its file ".lock", which the system lets go
// when the process ends in whatever way; so a folder whose lock nobody holds was left by an
// import that was killed, and sweep() removes it at the next start.
class ImportFolder
{
public:
    static constexpr const char *Prefix = "quendal-import-";

    ImportFolder();
    ~ImportFolder();
    ImportFolder(const ImportFolder &) = delete;
    ImportFolder &operator=(const ImportFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    // Removes the folder with everything in it, before it goes.
    void remove();

    // Removes the folders of imports that were killed: this user's folders of the name above in
    // the system's temporary folder whose lock nobody holds (or, made before there were locks,
    // that are older than an hour). Folders of imports that run, in this or another copy of the
    // program, stay.
    static void sweep();

private:
    QString m_path;
    int m_lock = -1;
};
