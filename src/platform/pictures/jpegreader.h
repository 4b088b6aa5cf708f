#pragma once

#include <QByteArray>
#include <QSize>

#include <functional>

#include "picture.h"

// JPEG pictures through libjpeg, row by row at a scale of the decoder's own (an eighth to the
// whole, in eighths), so that a photograph is never held whole at its own size.
//
// A progressive JPEG, or one whose components come in scans of their own, is held whole as its
// coefficients before a row comes out: two bytes a sample at full size whatever the scale. A file
// of a few hundred bytes can claim gigabytes of them, so what it claims is read from its header
// and bounded, and so is libjpeg's own memory and the number of scans it goes through.
class JpegReader
{
public:
    // The coefficients a file may need held whole: as many as an 8,192 x 8,192 picture's with
    // its colours at half size, or 32 million pixels with them at full size.
    static constexpr qint64 MaxCoefficientBytes = MaxWholeDecodeBytes;
    // Each scan is a pass over every coefficient; files from cameras and editors have about ten.
    static constexpr int MaxScans = 64;

    struct Header
    {
        QSize size; // as stored, before its orientation turns it
        // The EXIF orientation: 1 as stored; 2 to 8 mirrored, turned or both.
        int orientation = 1;
        // The coefficients held whole while decoding; 0 when rows are decoded as they come.
        qint64 coefficientBytes = 0;
    };

    // The header, read up to the first scan; an empty size when the bytes are no JPEG that
    // libjpeg reads, or end before their first scan.
    static Header header(const QByteArray &bytes);
    // The size the decoder gives at eighths / 8 of the picture's size (1 to 8).
    static QSize scaledSize(QSize size, int eighths);
    // Decodes at eighths / 8, giving each row top down as opaque ARGB32 pixels; false when the
    // file is no JPEG, breaks off before any row, or exceeds the bounds. A file whose data ends
    // early gives its last rows grey, as libjpeg decodes them: once they are all that is left,
    // rest(pixel) stands for them, and no more rows come.
    static bool readRows(const QByteArray &bytes, int eighths,
                         const std::function<void(const quint32 *)> &row,
                         const std::function<void(quint32 pixel)> &rest);
};
