#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures through FreeImage: every common format, PNG included. A null image means "no picture".
//
// A picture's size is read from its header before it is decoded: a file of a few bytes can claim
// billions of pixels. The largest a card or a set shows is a screen, 33 million pixels on an 8K
// one; twice that, and a side of up to 16,384 pixels (past the largest window, 15,000 pixels),
// take the photographs of any camera, while decoding one costs at most a quarter of a gigabyte.
// Larger pictures, and those of the few formats whose size cannot be read before decoding (IFF,
// MNG, WBMP, XBM, DDS, SGI, JPEG 2000, PICT), are no picture.
constexpr int MaxPictureSide = 16384;
constexpr qint64 MaxPicturePixels = 64 * 1024 * 1024;
// A picture file is read only up to this size: the largest uncompressed picture within the bound.
constexpr qint64 MaxPictureFileBytes = MaxPicturePixels * 4 + 1024 * 1024;

QImage PictureFromBytes(const QByteArray &bytes);
QImage LoadImageFile(const QString &path);
// Saves as JPEG or BMP by the file's extension, as PNG otherwise (24 bits a pixel when the
// picture has no alpha channel); false when it could not.
bool SavePicture(const QImage &image, const QString &path, int jpegQuality = 90);
