#pragma once

#include "backupfilev2.h"

#include <QList>
#include <QString>
#include <optional>

class MediaFolder;

class FrmProgress;

// Reads a backup file, version 2, with its media folder into the database: into the set of the
// user that the file names, both found by name or made when the user agrees.
class BackupFileImport
{
public:
    // Where the cards go; an id of 0 is a user or set made by the import, named by the file.
    struct Target
    {
        int userId = 0;
        int setId = 0;
    };
    struct Result
    {
        int userId = 0;
        int setId = 0;
        int added = 0;
        int updated = 0;
    };

    // The reader the import entry and the command line call for a ".qdt2" file. The file and
    // its History.dat are read and checked whole before anything is asked or written: a file of
    // another version, one that ends early, counts that do not match, guids that are not 16
    // capital letters and media names that are no bare names are refused with a message. Then
    // ask() asks, and everything is stored in one transaction. The import neither logs a user in
    // nor opens the set.
    static void ImportBackupFile(const QString &path);

    // The user and set questions: a user the file names who is not here is made on Yes; a user
    // who has a password and is not the one logged in gives the backup nothing until it is typed;
    // a set the file names that the user lacks is made on Yes; then the confirmation names the
    // set and the user written into, marking those that will be made. Nothing on No or a wrong
    // password. Asks only: nothing is written before store().
    static std::optional<Target> ask(const BackupFileV2 &content);

    // Stores the content: the user and the set are made first where the target has none; cards
    // are matched by guid within the set (updated when found, added with the next numbers when
    // not); tags and groups are found by name (a group under its parent, wherever the parent
    // comes in the file) or added, tag links added, and a card the file puts into groups ends in
    // exactly those; the answers go only into a set made here; the media of the file's cards come
    // from media (a store file is replaced only by the same card's file). One transaction:
    // on failure nothing is stored, the files copied are removed, and SetFileError (Store) or
    // DbError is thrown.
    static Result store(const BackupFileV2 &content, const QList<BackupFileV2::Answer> &history,
                        const Target &target, const MediaFolder &media, FrmProgress *progress = nullptr);

    // The message for a file refused (the version's text for a header refused), or for an import
    // that failed.
    static QString refusalText(int kind, const QString &header);
};
