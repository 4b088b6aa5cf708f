#pragma once

#include "cards/mediastore.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Copies media files into a set's media store for an import. A file already in the store is never
// overwritten (a taken name gets a free variant), so undo() can take back an import that failed by
// removing just the files it copied.
class MediaCopy
{
public:
    explicit MediaCopy(int setId);

    // Whether the store holds a file of that name, without regard to case.
    bool taken(MediaStore::Folder folder, const QString &name) const;
    // Whether the store holds a side text file or an in-text clip of a card guid.
    bool guidTaken(const QString &guid) const;

    // Copies a file under the name, or under the first free "name_2.ext", "name_3.ext", ...;
    // returns the name used. The same source copied to the same name again is copied once.
    // Throws SetFileError (Store) when the file cannot be written.
    QString copy(const QString &sourcePath, MediaStore::Folder folder, const QString &name);
    // Copies a file under exactly that name, which the caller has made sure is free.
    void copyExact(const QString &sourcePath, MediaStore::Folder folder, const QString &name);

    // Removes every file copied so far.
    void undo();
    QStringList copied() const { return m_copied; }

private:
    void list(MediaStore::Folder folder);
    void store(const QString &sourcePath, MediaStore::Folder folder, const QString &name);

    int m_setId = 0;
    QSet<QString> m_names[4];       // lower-case names in the store
    QSet<QString> m_guids;          // lower-case guids with a text file or a clip in the store
    QHash<QString, QString> m_done; // source + "\n" + folder + requested name -> name used
    QStringList m_copied;
};
