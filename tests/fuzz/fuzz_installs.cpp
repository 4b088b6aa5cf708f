// The record of installs under way (installs.lst in the data folder), read and acted on at every
// start, and the lists of what each install moved, read from the private folders it names.
// The input is the record and, after each NUL, the list of one of the private folders of exports
// killed in a folder tree of the user's; "@" stands for the tree's path, "#" for the identity of
// the one file there that a killed export put in place and "^" for the digest of what it holds,
// "&" and "~" for those of the export's own file, "$" for the identity of the one folder there
// that an export made, "%" for that of the private folder an export made beside on another disk.
// The start runs as the program runs it; then nothing may have changed but what the input names:
// the user's files, links, folders and look-alikes of private folders stay as they were, a private
// folder changes only where the record names it (the one beside also where a list gives its
// identity), the export's file only where the input gives its identity with its digest, its folder
// only where the input gives its identity (or, empty, names it), and a file appears only as an earlier file
// put back from a private folder (at its name, or beside it under a name that says so).

#include "fuzzsupport.h"

#include "platform/files/exportfolder.h"
#include "platform/files/placedlist.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
// What stands at a path, as far as the check goes: its kind, identity and bytes (or where a link
// leads).
struct Entry
{
    mode_t kind = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec time = {};
    QByteArray bytes;

    bool operator==(const Entry &o) const
    {
        return kind == o.kind && device == o.device && inode == o.inode && size == o.size &&
               time.tv_sec == o.time.tv_sec && time.tv_nsec == o.time.tv_nsec && bytes == o.bytes;
    }
};

// Every entry below root, no link followed, by its path inside root.
QMap<QString, Entry> snapshot(const QString &root)
{
    QMap<QString, Entry> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info = {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        Entry e{info.st_mode & S_IFMT, info.st_dev, info.st_ino, info.st_size, info.st_mtim, {}};
        if (S_ISREG(info.st_mode)) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                e.bytes = f.readAll();
        } else if (S_ISLNK(info.st_mode)) {
            e.bytes = QFile::encodeName(QFile::symLinkTarget(path));
            e.time = {};
        } else if (S_ISDIR(info.st_mode)) {
            e.size = 0; // a folder's size and time change with what is put into it or taken out
            e.time = {};
        }
        entries.insert(QDir(root).relativeFilePath(path), e);
    }
    return entries;
}

void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

QByteArray identity(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        std::abort();
    return QByteArray::number(quint64(info.st_dev)) + ' ' + QByteArray::number(quint64(info.st_ino)) + ' ' +
           QByteArray::number(qint64(info.st_size)) + ' ' + QByteArray::number(qint64(info.st_mtim.tv_sec)) +
           ' ' + QByteArray::number(qint64(info.st_mtim.tv_nsec));
}

QByteArray folderIdentity(const QString &path)
{
    struct statx info = {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME,
                &info) != 0)
        std::abort();
    const bool born = info.stx_mask & STATX_BTIME;
    return QByteArray::number(quint64(makedev(info.stx_dev_major, info.stx_dev_minor))) + ' ' +
           QByteArray::number(quint64(info.stx_ino)) + " 0 " +
           QByteArray::number(born ? qint64(info.stx_btime.tv_sec) : 0) + ' ' +
           QByteArray::number(born ? qint64(info.stx_btime.tv_nsec) : 0);
}

QByteArray digestOf(const QString &path)
{
    PlacedList::Id id;
    if (!PlacedList::fileId(path, id))
        std::abort();
    return id.digest.toHex();
}

// The private folders of killed exports in the tree (a lock file, the exact form of name), each
// with the earlier files waiting in it.
const QStringList &killedFolders()
{
    static const QStringList folders{"lesson_Files/.exporting-Ab12Cd", "lesson_Files/.exporting-Unrec1",
                                     "elsewhere/.exporting-Real12", "pictures/.exporting-Bs12Cd"};
    return folders;
}

bool isUnder(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // In memory where the system offers a folder there: the start syncs what it writes, and a
    // disk's syncs would cost each input more than the start's own work.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/fuzz-installs-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz-installs-XXXXXX"));
    static const QString root = QFileInfo(dir.path()).canonicalFilePath();
    if (root.isEmpty())
        return 0;
    QDir(root).removeRecursively(); // the tree's own links are not followed
    QDir().mkpath(root);

    // The user's tree: an earlier export's folder with the user's files, look-alikes of private
    // folders, links out of it, and the killed exports' private folders.
    const QString lesson = root + QStringLiteral("/lesson_Files/");
    put(root + QStringLiteral("/lesson.txt"), "the export's list");
    put(lesson + QStringLiteral("notes.txt"), "the user's");
    put(lesson + QStringLiteral("All.MP3"), "the user's merge");
    put(lesson + QStringLiteral("audio/0001a.mp3"), "the user's clip");
    put(lesson + QStringLiteral("audio/0002a.mp3"), "the export's clip");
    put(lesson + QStringLiteral(".writing-notes.txt"), "the user's");
    QDir().mkpath(lesson + QStringLiteral("empty"));
    QDir().mkpath(lesson + QStringLiteral("made"));
    QDir().mkpath(lesson + QStringLiteral(".exporting-Empty1"));
    put(lesson + QStringLiteral(".exporting-NoLck1/.replaced/notes.txt"), "no lock");
    put(lesson + QStringLiteral(".Exporting-Caps12/.lock"), QByteArray());
    put(lesson + QStringLiteral(".Exporting-Caps12/.replaced/notes.txt"), "another spelling");
    // In the form of a killed private folder, but no record names it: the user's.
    put(lesson + QStringLiteral(".exporting-Mine12/.lock"), QByteArray());
    put(lesson + QStringLiteral(".exporting-Mine12/mine.txt"), "the user's");
    put(root + QStringLiteral("/elsewhere/notes2.txt"), "the user's elsewhere");
    put(root + QStringLiteral("/pictures/holiday.jpg"), "the user's picture");
    QFile::link(root + QStringLiteral("/elsewhere"), lesson + QStringLiteral("linked"));
    QFile::link(root + QStringLiteral("/pictures"), lesson + QStringLiteral("image"));
    QFile::link(root + QStringLiteral("/lesson.txt"), lesson + QStringLiteral("list-link.txt"));
    const QStringList asides{"lesson_Files/.exporting-Ab12Cd/.replaced/All.MP3",
                             "lesson_Files/.exporting-Ab12Cd/.replaced/audio/0002a.mp3",
                             "lesson_Files/.exporting-Ab12Cd/.replaced/audio/0009a.mp3",
                             "lesson_Files/.exporting-Ab12Cd/.replaced/linked/x.txt",
                             "lesson_Files/.exporting-Unrec1/.replaced/notes.txt",
                             "elsewhere/.exporting-Real12/.replaced/y.txt",
                             "pictures/.exporting-Bs12Cd/.replaced/holiday.jpg",
                             "pictures/.exporting-Bs12Cd/.replaced/new.jpg"};
    for (const QString &aside : asides)
        put(root + QLatin1Char('/') + aside, "earlier " + aside.toUtf8());
    for (const QString &folder : killedFolders())
        put(root + QLatin1Char('/') + folder + QStringLiteral("/.lock"), QByteArray());

    // The input, its place-holders filled in: the record, then the folders' lists.
    const QByteArray exportsFile = identity(lesson + QStringLiteral("audio/0002a.mp3"));
    const QByteArray exportsFileDigest = digestOf(lesson + QStringLiteral("audio/0002a.mp3"));
    const QByteArray exportsFolder = folderIdentity(lesson + QStringLiteral("made"));
    const QByteArray besideFolder = folderIdentity(root + QLatin1Char('/') + killedFolders().last());
    QByteArray input = Fuzz::bytes(data, size);
    input.replace('@', QFile::encodeName(root));
    input.replace('#', exportsFile);
    input.replace('^', exportsFileDigest);
    input.replace('$', exportsFolder);
    input.replace('%', besideFolder);
    input.replace('&', identity(root + QStringLiteral("/lesson.txt")));
    input.replace('~', digestOf(root + QStringLiteral("/lesson.txt")));
    const QList<QByteArray> parts = input.split('\0');
    QDir().mkpath(root + QStringLiteral("/data"));
    put(root + QStringLiteral("/data/installs.lst"), parts.first());
    for (qsizetype i = 1; i < parts.size() && i <= killedFolders().size(); ++i)
        put(root + QLatin1Char('/') + killedFolders().at(i - 1) + QLatin1Char('/') +
                QLatin1String(ExportFolder::PlacedName),
            parts.at(i));

    const QMap<QString, Entry> before = snapshot(root);
    ExportFolder::keepRecord(root + QStringLiteral("/data/installs.lst"));
    ExportFolder::recoverRecorded();
    ExportFolder::keepRecord(QString());
    const QMap<QString, Entry> after = snapshot(root);

    // What the input may change: the private folders the record names (a killed one, or the
    // begun one that is empty) and the one beside where a list gives its identity, and the
    // export's file and folder where it gives their identity.
    const auto recorded = [&](const QString &path) {
        return parts.first().contains(QFile::encodeName(root + QLatin1Char('/') + path));
    };
    const auto mayChange = [&](const QString &path) {
        if (path.startsWith(QLatin1String("data/")))
            return true; // the record itself
        if (path == QLatin1String("lesson_Files/audio/0002a.mp3"))
            return input.contains(exportsFile + ' ' + exportsFileDigest);
        if (path == QLatin1String("lesson_Files/made") && input.contains(exportsFolder))
            return true;
        // An empty folder that a list or the record names as made by an export may go where its
        // identity cannot be told (no birth time, numbered anew): it holds nothing.
        if (path == QLatin1String("lesson_Files/made") || path == QLatin1String("lesson_Files/empty")) {
            const QByteArray leaf = QFile::encodeName(QFileInfo(path).fileName());
            const QList<QByteArray> lines = input.split('\n');
            return !after.contains(path) &&
                   std::any_of(lines.cbegin(), lines.cend(), [&](const QByteArray &line) {
                       const QByteArray last = line.split(' ').last();
                       return last == leaf || last.endsWith('/' + leaf);
                   });
        }
        for (const char *other : {"lesson_Files/.exporting-Empty1", "lesson_Files/.exporting-Mine12"}) {
            if (isUnder(path, QLatin1String(other)))
                return recorded(QLatin1String(other));
        }
        for (const QString &folder : killedFolders()) {
            if (isUnder(path, folder))
                return recorded(folder) || (folder == killedFolders().last() && input.contains(besideFolder));
        }
        return false;
    };
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (mayChange(it.key()))
            continue;
        const auto now = after.constFind(it.key());
        if (now == after.cend() || !(now.value() == it.value())) {
            std::fprintf(stderr, "touched: %s\n", qPrintable(it.key()));
            std::abort();
        }
    }
    // A new file is an earlier one put back, from a private folder that may change.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.contains(it.key()) || mayChange(it.key()))
            continue;
        const bool putBack = std::any_of(asides.cbegin(), asides.cend(), [&](const QString &aside) {
            return mayChange(aside) && !after.contains(aside) &&
                   it.value().bytes == before.value(aside).bytes && S_ISREG(it.value().kind);
        });
        if (!putBack) {
            std::fprintf(stderr, "made: %s\n", qPrintable(it.key()));
            std::abort();
        }
    }
    return 0;
}
