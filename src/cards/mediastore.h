#pragma once

#include "platform/files/anycasefolder.h"

#include <QString>
#include <QStringList>

class RichTextBox;

// The files of cards beside the database: one folder per set, DataFolder + "data/(" + set + ")/",
// with the subfolders image, audio, video and text. Rows hold bare file names; every path is built
// here, and only from a set id above 0 and a name that passed IsBareFileName (or IsGuid), so a
// crafted row can never reach outside its set's folder.
class MediaStore
{
public:
    enum Folder { Image, Audio, Video, Text };
    enum Kind { Picture, AudioClip, VideoClip };

    // Rich texts longer than this live in the side's text file; the column then holds "File".
    static constexpr int MaxColumnRtf = 3000;
    static constexpr const char *FileMarker = "File";

    static QString folderName(Folder folder);
    // DataFolder + "data/(" + setId + ")/", or empty for a set id below 1.
    static QString setFolder(int setId);
    static QString folderPath(int setId, Folder folder);
    // The full path of a file named in a row; empty when the set or the name is refused.
    static QString filePath(int setId, Folder folder, const QString &fileName);
    // The store's file of that name, whatever capitals its writer used (the card view writes
    // "QnAudio" + guid, the older version and the exports' fixed names "qnaudio" + guid); empty
    // when the store has none, or the set or the name is refused.
    static QString findFile(int setId, Folder folder, const QString &fileName);
    // Makes the set's folder and its four subfolders (and "data" itself) when missing.
    static bool makeSetFolders(int setId);
    // For a set row made just now: a folder its id already has is what an import left when it
    // was killed before its set came to be, and goes.
    static void clearNewSetFolder(int setId);

    // At start-up: settles the staging folders of every set (what imports that were killed left,
    // see MediaStaging) and removes the folders of sets that have no row. Throws DbError.
    static void tidy();

    // Deleting a set. Its folder is the program's own and goes whole, unless it, or one of its
    // four, is a link (media kept on another disk): behind a link only the set's files go, the
    // files its rows name, and the user's other files stay. A row's file is the one it names: the
    // name as written where that is there, else one file of other capitals (as findFile finds it),
    // never every spelling of it; for a side text file or an in-text clip, the name the program
    // builds from one of its cards' GUIDs. namedFilesBehindLinks() lists those files while the
    // rows are there (empty when no folder of the set is a link; throws DbError);
    // removeSetFolder() takes them and the folder once the rows are gone: the set's own staging
    // folders, a linked folder's emptied subfolders, the link itself, never what it leads to.
    static QStringList namedFilesBehindLinks(int setId);
    static void removeSetFolder(int setId, const QStringList &namedBehindLinks);

    // "qn" for side A (qnAns 0), "ans" for side B.
    static QString sidePrefix(int qnAns);
    // The side's text file, "qn"/"ans" + guid + ".dat"; empty when the guid is no GUID.
    static QString textFileName(int qnAns, const QString &guid);
    static QString textFilePath(int setId, int qnAns, const QString &guid);
    // The side's text file as findFile finds it; empty when there is none.
    static QString findTextFile(int setId, int qnAns, const QString &guid);
    // Side picture, audio and video names: "qnImage"/"ansImage", "QnAudio"/"AnsAudio",
    // "QnVideo"/"AnsVideo" + guid + the extension part of the source.
    static QString mediaFileName(int qnAns, Kind kind, const QString &guid, const QString &extensionPart);
    static Folder folderOf(Kind kind);
    // In-text audio clip N: "text" + "Qn"/"Ans" + guid + "_" + N + ".mp3".
    static QString markerClipName(int qnAns, const QString &guid, int number);
    // The in-text clips of a card present in a set's audio folder (both sides), whatever their
    // capitals.
    static QStringList markerClips(int setId, const QString &guid);

    // Side text files hold UTF-16LE code units, no byte-order mark, nothing after the text.
    // ok tells whether the file could be read: a file larger than a side's text can be is not.
    static QString readTextFile(const QString &path, bool *ok = nullptr);
    // A side's text is bound to PasteLimits::MaxTextBytes characters, two bytes each in its file.
    static const qint64 MaxTextFileBytes;
    static bool writeTextFile(const QString &path, const QString &text);
    // The value for a side's rich-text column: the text itself, or "File" after writing the text
    // into the side's text file. A short text removes an old text file of that side. An empty
    // text on failure to write (the caller then stores nothing).
    static QString storeSideRtf(int setId, int qnAns, const QString &guid, const QString &rtf,
                                bool *ok = nullptr);

    // Whether a row of the set names the store file: a picture, audio or video column of that name
    // (in any capitals); for a side's text file, a row of its GUID whose side says "File"; for an
    // in-text clip, any row of its GUID. Rows share files: a card copied into a set and then moved
    // there leaves two rows of one GUID, and an import copies a file that many cards name once.
    // Throws DbError.
    static bool isNamed(int setId, Folder folder, const QString &fileName);
    // Removes a file of the set's folder once the rows that named it have changed or gone, unless
    // a row still names it (or the rows cannot be read). True when the file went.
    static bool removeUnnamed(int setId, Folder folder, const QString &path);
};

// A set's store files found as MediaStore::findFile finds them, each folder listed at most once:
// for an operation over many cards, where a name not there as written must not cost a listing
// each time.
class StoreFiles
{
public:
    explicit StoreFiles(int setId = 0) : m_setId(setId) {}
    int setId() const { return m_setId; }
    QString find(MediaStore::Folder folder, const QString &fileName) const;

private:
    int m_setId = 0;
    mutable AnyCaseFolder m_folders[4];
    mutable bool m_opened[4] = {false, false, false, false};
};

// Copies a picked file into the media store, replacing a file of the target name. False when the
// source is missing or the target cannot be written; the old target then stays as it was.
bool CopyMediaFile(const QString &sourcePath, const QString &targetPath);

// The number for the next in-text audio clip of a side whose plain text is given: the largest
// marker "<NN)" plus 1. A result above 99 has no marker of its own.
int NextMarkerNumber(const QString &text);

// Removes every four-character piece "<" + two characters + ")" from the box's text, keeping the
// formatting of the rest.
void RemoveMarkers(RichTextBox &box);
