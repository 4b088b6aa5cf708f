#pragma once

#include "cards/mediastore.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

struct FlashCardRecord;
class MediaFolder;
class MediaStaging;
class SyncBatch;

// Copies media files into a set's media store for an import. The copies wait in a staging folder
// of the set's (MediaStaging): commit() marks them as the import's inside its transaction and publish() moves
// them into the store after it, while undo() takes back an import that failed by removing the staging folder.
// A file already in the store is overwritten only where the caller says the file is the card's own
// (replace()); copy() gives a taken name a free variant. The copies are synced together, once, by
// commit().
class MediaCopy
{
public:
    // Makes the set's media folders where missing; a folder that cannot be made makes the copies
    // into it fail, which undoes the import.
    explicit MediaCopy(int setId);
    ~MediaCopy();
    MediaCopy(const MediaCopy &) = delete;
    MediaCopy &operator=(const MediaCopy &) = delete;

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
    // Writes a side text file (MediaStore's form) under that name; publishing puts it in place of
    // a text file of that name in the store. Throws SetFileError (Store) when it cannot be written.
    void writeText(const QString &name, const QString &text);
    // Copies a file under exactly that name; a file of that name in the store is replaced when
    // the copies are published.
    void replace(const QString &sourcePath, MediaStore::Folder folder, const QString &name);

    // Carries a card's files (its six media columns, its side text files and its in-text clips)
    // from a media folder, where they are named by fileGuid, the guid the file gave the card.
    // Names without a file in the folder stay as they are (the card names media that did not
    // come along). Without ownFiles (a set file's card, which may have a new guid): the names
    // follow the card's new guid and nothing in the store is overwritten. With ownFiles (a
    // backup's card, which keeps its guid): a column's file replaces a store file of that name
    // when ownFiles holds the name in lower case (the card named that file before), else it gets
    // a free name; text files and clips, named by the card's own guid, replace the store's.
    void copyCard(FlashCardRecord &card, const QString &fileGuid, const MediaFolder &media,
                  const QSet<QString> *ownFiles = nullptr);

    // Inside the import's transaction, as its last write: the copies, made to last, belong to its
    // rows. Throws SetFileError when the system says they could not be written.
    void commit();
    // After the commit: the copies go into the store. False when a file could not be moved; the
    // start-up tidying moves it later.
    bool publish();
    // Removes every file copied so far, and the folders the constructor made once empty (a folder
    // the import did not make is never removed).
    void undo();

private:
    void list(MediaStore::Folder folder);
    // The staged path for a name, the staging folder and its token made first.
    QString stagedPath(MediaStore::Folder folder, const QString &name);
    void store(const QString &sourcePath, MediaStore::Folder folder, const QString &name);

    int m_setId = 0;
    std::unique_ptr<MediaStaging> m_staging;
    QStringList m_madeFolders;      // innermost first
    QSet<QString> m_names[4];       // lower-case names in the store
    QSet<QString> m_guids;          // lower-case guids with a text file or a clip in the store
    QHash<QString, QString> m_done; // source + "\n" + folder + requested name -> name used
    std::unique_ptr<SyncBatch> m_batch;
};
