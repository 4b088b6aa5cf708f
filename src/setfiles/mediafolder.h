#pragma once

#include "cards/mediastore.h"
#include "platform/files/anycasefolder.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The media folder that travels beside a set or backup file: a copy of a set's media store
// (image, audio, video, text). Files written on Windows may differ in letter case from the names
// the cards give, so the folder, its subfolders and its files are found whatever their capitals.
// Only plain files and folders are taken from it: a link (which could carry any file of the user
// into the store, and from there into every export), a pipe or a device is left out and
// remembered, so that the import can name it.
class MediaFolder
{
public:
    // The folder beside a file: its path less the last five characters (".qdp2", ".qdt2"),
    // followed by suffix.
    static QString besideFile(const QString &filePath, const QString &suffix = QStringLiteral("_Files"));

    // A folder found without regard to case; one that does not exist holds no files.
    explicit MediaFolder(const QString &path);

    bool exists() const { return m_root.exists(); }
    QString path() const { return m_root.path(); }

    // The full path of a file directly in the folder; empty when there is none.
    QString file(const QString &name) const;
    // The full path of a file of a subfolder; empty when there is none.
    QString find(MediaStore::Folder folder, const QString &name) const;

    struct Clip
    {
        int qnAns = 0;
        int number = 0;
        QString path;
    };
    // The in-text sound clips of a card ("text" + "qn"/"ans" + guid + "_" + n + ".mp3").
    QList<Clip> clips(const QString &guid) const;
    // Whether a file found in the folder by other means is taken: a plain file; anything else is
    // left out.
    bool takes(const QString &path) const { return plain(path, false); }

    // What was left out so far, as paths inside the folder ("image/cat.jpg"), in the order met.
    QStringList leftOut() const { return m_leftOut; }
    // Tells the import what was left out (ImportReport::tell), when anything was.
    void tellLeftOut() const;

private:
    const AnyCaseFolder &sub(MediaStore::Folder folder) const;
    // Whether the entry at path is a plain file (or, with folder, a plain folder); anything else
    // is remembered under its name inside the folder.
    bool plain(const QString &path, bool folder) const;

    AnyCaseFolder m_root;
    mutable AnyCaseFolder m_subs[4];
    mutable bool m_found[4] = {false, false, false, false};
    mutable QHash<QString, QList<Clip>> m_clips; // lower-case guid -> clips
    mutable bool m_clipsListed = false;
    QString m_rootPath; // as given, for the names of what is left out
    mutable QStringList m_leftOut;
    mutable QSet<QString> m_leftOutSet;
};
