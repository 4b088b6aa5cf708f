#pragma once

#include <QString>
#include <QtGlobal>

// The bounds on what an import takes in from outside: set and backup files (also those an
// archive or the outside converter gives), archives and the converter. Every refusal says the
// bound it met. Tests lower them through active().
struct ImportLimits
{
    static constexpr qint64 MiB = qint64(1) << 20;

    // A set or backup file, refused before it is read. A set of a million cards, both sides
    // with rich text and no media, one answer each, makes a set file of 719 MB and a backup of
    // 671 MB; reading the set file takes 1.9 GB of memory.
    qint64 maxSetFileBytes = 1024 * MiB;

    // An archive unpacked: all its entries together. A set file at its limit and the media of
    // some 20,000 cards fit.
    qint64 maxUnpackedBytes = 8192 * MiB;
    // ... and no more than maxRatio times the archive's own size plus ratioFreeBytes: a large
    // set file packs into a 7z archive some 90 times smaller, media hardly at all, while
    // zeros pack a thousand times and more.
    int maxRatio = 200;
    qint64 ratioFreeBytes = 256 * MiB;
    // Files and folders in one archive: a set of 40,000 cards with a picture, a sound and
    // a side text on both sides, and the folders.
    int maxEntries = 250000;
    // Room the temporary folder keeps while an archive is unpacked into it (a test that fills
    // a small file system on purpose turns the check off).
    qint64 freeSpaceReserve = 256 * MiB;
    bool checkFreeSpace = true;

    // The converter: seconds a run may take when its setting gives none, and how long it may go
    // on once its set file has passed maxSetFileBytes (one that ends by then has its file
    // refused as it is read; one that is still writing is stopped).
    int converterSeconds = 600;
    int converterOverrunMs = 1000;

    // The one message of an archive names at most this many files, each cut to maxNameLength
    // characters; it counts the rest.
    int maxNamedFiles = 20;
    int maxNameLength = 40;

    // The limits in force.
    static ImportLimits &active();

    // A size for a message: "1 GB", "256 MB", "2.5 GB", "700 bytes".
    static QString sizeText(qint64 bytes);
};
