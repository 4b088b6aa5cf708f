#pragma once

#include <QString>

class FrmProgress;

// Writes one set as a backup file, version 2.8, with its media and answer history in a folder
// beside it when asked.
class BackupFileExport
{
public:
    static constexpr const char *Filter = "Morvik Quendal 2 Backup(*.qdt2)|*.qdt2";

    // The export the menus start: setId 1 or more is that set, less than 1 the open set (setId is
    // then set to its id). A set without cards says so; otherwise asks for the file (the default
    // name of a backup proposed), whether the tags and groups go with it and whether the media
    // and the answer history do, and writes it with the progress window. A name chosen without
    // ".qdt2" gets it, so the import finds the file and its media folder. Says so when the file
    // could not be written whole.
    static void ExportBackupFile(int &setId);

    // "MorvikQuendalBackup_" + the set's and the user's names made safe + "_" between them, the
    // date as a file name writes it (the system's short date) with "." for "/", and ".qdt2".
    static QString defaultName(const QString &setName, const QString &userName);

    // Writes the file and, with withMedia, its media folder (a copy of the set's media store and
    // History.dat when the set has answers); both replace an earlier export only once whole, and
    // without withMedia an earlier media folder goes. False when the set has no row or a write
    // failed.
    static bool write(int setId, const QString &path, bool withTagsAndGroups, bool withMedia,
                      FrmProgress *progress = nullptr);
};
