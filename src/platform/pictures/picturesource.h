#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What a picture was read from, to know it again: a file by its path, size and time of change (a
// changed file is another picture), bytes that have no file (a set's picture in the database) by
// their digest.
struct PictureSource
{
    QString path; // empty for bytes
    qint64 size = 0;
    QDateTime modified;
    QByteArray digest; // of bytes; empty for a file

    static PictureSource ofFile(const QString &path);
    static PictureSource ofBytes(const QByteArray &bytes);
    bool isFile() const { return !path.isEmpty(); }
    bool operator==(const PictureSource &) const = default;
};
