#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/stat.h>

// The list of what an install moves (see ExportFolder), in its private folder from before the
// first move until the folder goes; after a header line, one line each:
//   own <id> <digest> <path>     the export's own file, as it stands once committed (not listed
//                                where the same bytes stood at its name before the install)
//   main <path>                  (in a private folder beside the export's) the export's
//   beside <folder id> <path>    (in the export's) a private folder beside it on another disk
//   folder <folder id> <name>    a folder the install made
//   file <id> <digest> <name>    a file it puts in place, its earlier one under .replaced/<name>
//   added <id> <digest> <name>   a file it puts where nothing stood
// <id> is device, inode, size and modification time (seconds, nanoseconds); <folder id> the same
// with size 0 and the birth time; <digest> stands for what the file holds (64 hex digits). A name is relative
// to the private folder's parent; names and paths are percent-encoded. Lists of earlier forms are read: one
// of header "quendal-placed 2" tells no added file from one that replaces another; one of header
// "quendal-placed 1" has no digests either, and its beside lines no identity: it proves no file and no
// beside folder the export's.
//
// Whose a file is, is judged by what survives the disk being attached again (a reboot, a disk
// plugged back, a file system that numbers its files anew at each mount under the same device
// number), a copy that kept the time and a rename that stamped a new one: its size and what it
// holds. Neither the device number, nor the inode, nor the time proves anything of a file; a
// folder is known by its birth time where the system keeps one.
class PlacedList
{
public:
    struct Id
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        QByteArray digest; // raw; empty where the list has none (a folder, the earlier form)

        bool operator==(const Id &) const = default;
    };
    struct Entry
    {
        QString name;
        Id id;
        bool hasId = true;  // false for a beside line of the earlier form
        bool added = false; // a file put where nothing stood (known from form 3 on)
    };
    // Whose is what stands at a name.
    enum class Owner {
        Nothing, // no entry at all
        Export,  // the very file (or folder) the install put there, unchanged
        User,    // another one, or changed since
        Unknown  // cannot be told (a list of the earlier form, a file that cannot be read)
    };
    enum class Read { Missing, Unreadable, Read };

    static constexpr const char *Header = "quendal-placed 3";
    static constexpr const char *SecondHeader = "quendal-placed 2";
    static constexpr const char *EarlierHeader = "quendal-placed 1";
    static constexpr int Form = 3;
    static constexpr qsizetype MaxPath = 4096;

    int form = Form; // of the list read: from form 3 on, it tells the files added
    QString own;
    Id ownId;
    bool hasOwn = false;
    QString main;
    QList<Entry> besides;
    QList<Entry> folders;
    QList<Entry> files;

    QByteArray bytes() const;
    // The list at path, read only to maxBytes. One that cannot be read whole and exactly is no
    // guide to what the install did.
    Read read(const QString &path, qint64 maxBytes);

    // The identity of the plain file at path (no link followed), with its digest; false when it
    // cannot be read whole.
    static bool fileId(const QString &path, Id &id);
    // The same for the file open for reading at fd, which is read from its start.
    static bool fileIdOf(int fd, Id &id);
    // How many bytes the digests of this process have read so far, from any thread.
    static qint64 bytesRead();
    // Whose is the file at path; seen, where given, takes what stood there when it was judged, so
    // that the caller can tell that very entry again without reading it once more (sameEntry()).
    static Owner ownerOfFile(const QString &path, const Id &id, struct stat *seen = nullptr);
    // Whether what stands at path now is the entry seen (the same inode of the same mount, with
    // its size), unchanged: where its time moved (a rename may stamp one), it still holds what id
    // says. Only within one mount: a remount numbers files anew.
    static bool sameEntry(const QString &path, const struct stat &seen, const Id &id);
    // The identity of the folder at path (no link followed); false when no folder stands there.
    static bool folderId(const QString &path, Id &id);
    static Owner ownerOfFolder(const QString &path, const Id &id);

    // A line of the record of installs under way for a folder an export made for its target:
    // "made", its identity and its path.
    static QByteArray madeLine(const Entry &folder);
    static bool isMadeLine(const QByteArray &line);
    static bool parseMadeLine(const QByteArray &line, Entry &folder);

    // A name the list may give: a path inside the private folder's parent, with no step out of
    // it and none into a private folder.
    static bool isName(const QString &name);
    static bool isPath(const QString &path);
};
