#pragma once

#include <QString>
#include <QStringList>

// Unpacks an archive (zip, 7z, rar and the other formats libarchive reads) into a folder, with
// the archive's folders. Only plain files and folders come out: an entry that is a link, names
// an absolute path or climbs out with ".." is passed over and named in the result, so nothing is
// ever written outside the folder.
class ArchiveUnpack
{
public:
    struct Result
    {
        bool unpacked = false; // false: the archive could not be opened or read to its end
        QStringList refused;   // the entries passed over, as the archive names them
    };

    static Result unpack(const QString &archivePath, const QString &folder);

    // Whether an entry name stays inside the folder: relative, no ".." step, either separator.
    static bool isSafeName(const QString &name);
};
