#pragma once

#include <QString>

class MediaFolder;

class FrmProgress;
class ImportTarget;
struct SetFileV2;

// Reads a set file, version 2.00 or 2.07, with its media folder into the database.
class SetFileImport
{
public:
    // The reader the import entry calls for a ".qdp2" file. The whole file is read and checked
    // before anything is asked or written: a wrong header, a file that ends early, counts that do
    // not match and media names that are no bare names are refused with a message. Then
    // ImportTarget asks where the cards go, and everything is stored in one transaction.
    static void ReadSetFileV2(const QString &path);

    // Stores the content of a file into the target (a new set is made first), with the media
    // of the added cards copied from media. A card whose guid the target set holds already
    // (or that an earlier card of the file took) gets a new guid, and its media files are renamed
    // with it. One transaction: on failure nothing is stored, the files copied are removed, and
    // SetFileError (Store) or DbError is thrown. Returns the number of cards added.
    static int store(const SetFileV2 &content, ImportTarget &target, const MediaFolder &media,
                     FrmProgress *progress = nullptr);

    // The message for a file refused, or for an import that failed.
    static QString refusalText(int kind, const QString &header);
};
