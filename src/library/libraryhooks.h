#pragma once

#include <QString>
#include <functional>

// What the user and set views call in parts built beside them (set files). The program's
// wiring fills these in; left empty, a menu entry that needs one is disabled and a call does nothing.
struct LibraryHooks
{
    // Imports a set or backup file, an archive of them or another program's card file; an empty
    // path asks for the file. New sets belong to the current user.
    std::function<void(const QString &path)> importSetFile;
    // Writes a set file of the set; without progress every card leaves as new.
    std::function<void(int setId, bool withProgress)> exportSetFile;
    // Writes a backup file of the set after its own questions.
    std::function<void(int setId)> exportBackupFile;
    // Imports a set from an older version's installation folder.
    std::function<void()> showOldVersionImport;
};

LibraryHooks &libraryHooks();
