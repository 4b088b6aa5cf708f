#pragma once

#include "platform/files/lockedfolder.h"

#include <QString>

// The private temporary folder an archive is unpacked into: "quendal-import-" and a random part
// in the system's temporary folder, made by this run and removed with all it holds when it goes
// (see LockedFolder); sweep() removes at the next start those of imports that were killed.
class ImportFolder
{
public:
    static constexpr const char *Prefix = "quendal-import-";

    ImportFolder();

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }
    // Removes the folder with everything in it, before it goes.
    void remove() { m_folder.remove(); }

    // Removes this user's import folders in the system's temporary folder that no import in this
    // or another copy of the program uses any more.
    static void sweep();

private:
    LockedFolder m_folder;
};
