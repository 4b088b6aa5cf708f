#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Unpacks an archive (zip, 7z, rar or tar, compressed or not) into a folder, with the archive's
// folders. Only plain files and folders come out: an entry that is a link, names an absolute
// path, climbs out with "..", names the folder itself (".") or has a name the file system cannot
// hold is passed over and named in the result, so nothing is ever written outside the folder.
// The bounds of ImportLimits hold: the size of all entries together (also as a multiple of the
// archive's own size), their number, and the free space of the folder's file system. The
// entries are counted and the sizes their headers give added up before anything is written; the
// bytes that come are counted all the same. A bound met, a write that fails (a full disk), an
// archive that cannot be read to its end or a cancel stops the unpacking; what it wrote is then
// for the caller to remove with the folder.
class ArchiveUnpack
{
public:
    enum class Failure {
        None,
        Unreadable,     // not an archive of these kinds, or damaged
        TooLarge,       // more than maxUnpackedBytes in all
        TooCompressed,  // more than maxRatio times the archive's size, past ratioFreeBytes
        TooManyEntries, // more than maxEntries
        NoSpace,        // the folder's file system would keep less than freeSpaceReserve
        WriteFailed,    // a write, or the making of a file, failed
        Cancelled       // progress said to stop
    };
    struct Result
    {
        Failure failure = Failure::Unreadable;
        QStringList refused; // the entries passed over, as the archive names them
        bool unpacked() const { return failure == Failure::None; }
    };

    // Told, at every entry and every block written, the bytes of the archive read of its size;
    // false stops the unpacking.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    // Only a regular file is opened as an archive.
    static Result unpack(const QString &archivePath, const QString &folder, const Progress &progress = {});

    // Whether an entry name stays inside the folder and names something below it: relative, no
    // ".." step, not only "." steps, either separator.
    static bool isSafeName(const QString &name);

    // Why an archive was not unpacked, with the bound it met; empty for a cancel.
    static QString message(Failure failure);
};
