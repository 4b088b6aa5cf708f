#pragma once

#include "picture.h"

#include <tiffio.h>

#include <QByteArray>
#include <QImage>
#include <QSize>

// What the readers of picture.cpp, pngreader.cpp and tiffreader.cpp share: the bound every
// picture's size is checked against, and the TIFF and PNG readers that the plan of a picture
// chooses.
namespace PictureParts {
inline bool withinBound(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
           width * height <= MaxPicturePixels;
}

// A TIFF read from bytes in memory, its errors kept quiet and no single allocation beyond what a
// band of the largest picture needs.
struct TiffSource
{
    const uchar *data;
    toff_t size;
    toff_t at = 0;
};

struct TiffFile
{
    TiffSource source;
    TIFF *tif = nullptr;

    explicit TiffFile(const QByteArray &bytes);
    ~TiffFile();
    TiffFile(const TiffFile &) = delete;
    TiffFile &operator=(const TiffFile &) = delete;

    QSize size() const;
};

// How a TIFF is read, from its directory. Grey, RGB and CMYK pictures of whole-byte samples
// (unsigned, signed or floating point) are read as samples, from strips or tiles, with their
// channels side by side or in planes of their own; every other kind through libtiff's RGBA
// reader, a strip or a row of tiles at a time.
struct TiffLayout
{
    enum class Model { Grey, WhiteIsZero, Rgb, Cmyk };
    bool samples = false;
    Model model = Model::Grey;
    int spp = 1;
    int bits = 8;
    int format = SAMPLEFORMAT_UINT;
    bool planes = false; // each channel in a plane of its own
    bool alpha = false;  // the last sample
    uint32_t band = 0;   // the rows read at a time: a strip, a row of tiles, or a line
    uint32_t tileWidth = 0;
    int orientation = 1;
    // The bytes reading takes beside the picture kept; 0 when it cannot be read within the bounds.
    qint64 working = 0;
    qint64 costly = 0; // what reading would take when that is past the bound
};

TiffLayout tiffLayout(TIFF *tif, QSize size, quint64 fileSize);
// The pictures decoded at the size kept; null when they cannot be.
QImage decodeTiff(const QByteArray &bytes, QSize kept);
QImage decodePng(const QByteArray &bytes, QSize kept);
} // namespace PictureParts
