#pragma once

#include "v1cards.h"

#include <QList>
#include <QString>

class RecordReader;

// Reads a backup file of the program's first version (".qdt": the set's name, its owner's name
// and each card's texts, title, next ask date and box) with its media folder "<name>_files".
class BackupFileV1Import
{
public:
    static constexpr const char *Tag = "Quendal Time";

    struct Content
    {
        double created = 0; // date serial
        QString setName;
        QString userName;
        QList<V1Card> cards;
    };

    // The reader the import entry calls for a ".qdt" file. The file is read and checked whole
    // before anything is asked: a wrong tag and a file that ends early or holds a number that is
    // none are refused with a message. With no set open the user confirms the set first; then
    // ImportTarget asks where the cards go, and everything is stored in one transaction; a
    // failure stores nothing and says so.
    static void ReadBackupFileV1(const QString &path);

    // The content of a file, read from its start. Throws SetFileError (Header, Damaged).
    static Content parse(RecordReader &in);
};
