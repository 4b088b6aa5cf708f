#pragma once

#include "cards/mediastore.h"

#include <QHash>
#include <QList>
#include <QString>

// The media folder that travels beside a set or backup file: a copy of a set's media store
// (image, audio, video, text). Files written on Windows may differ in letter case from the names
// the cards give, so the folder, its subfolders and its files are found without regard to case.
// Names are only looked up among the files listed, never joined into a path.
class MediaFolder
{
public:
    // The folder beside a file: its path less the last five characters (".qdp2", ".qdt2"),
    // followed by suffix.
    static QString besideFile(const QString &filePath, const QString &suffix = QStringLiteral("_Files"));

    // A folder found without regard to case; one that does not exist holds no files.
    explicit MediaFolder(const QString &path);

    bool exists() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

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

private:
    const QHash<QString, QString> &index(MediaStore::Folder folder) const;

    QString m_path;                             // ends with "/"; empty when missing
    mutable QHash<QString, QString> m_files[4]; // lower-case name -> full path
    mutable bool m_listed[4] = {false, false, false, false};
    mutable QHash<QString, QList<Clip>> m_clips; // lower-case guid -> clips
    mutable bool m_clipsListed = false;
};
