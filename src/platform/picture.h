#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures through FreeImage: every common format, PNG included. A null image means "no picture".
QImage PictureFromBytes(const QByteArray &bytes);
QImage LoadImageFile(const QString &path);
// Saves as JPEG or BMP by the file's extension, as PNG otherwise (24 bits a pixel when the
// picture has no alpha channel); false when it could not.
bool SavePicture(const QImage &image, const QString &path, int jpegQuality = 90);
