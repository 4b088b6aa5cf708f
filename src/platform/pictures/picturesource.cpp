#include "picturesource.h"

#include <QCryptographicHash>
#include <QFileInfo>

PictureSource PictureSource::ofFile(const QString &path)
{
    const QFileInfo info(path);
    return {path, info.size(), info.lastModified(), QByteArray()};
}

PictureSource PictureSource::ofBytes(const QByteArray &bytes)
{
    return {QString(), bytes.size(), QDateTime(),
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}
