#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "picturerefusal.h"

// Pictures from outside bytes: JPEG, PNG, GIF, BMP, icon, TIFF and WebP, told apart by their
// first bytes and decoded by maintained readers (the toolkit's, libjpeg, libpng, libtiff). A null
// image means "no picture". A JPEG or TIFF is turned as its EXIF orientation says, so a photo is
// seen, printed and exported as it was taken.
//
// A picture's size is read from its header before it is decoded: a file of a few bytes can claim
// billions of pixels. What a file may claim is bounded, and so is what is decoded: a picture is
// decoded once at the size it is shown at, never more than MaxShownPixels (a 4K screen's worth;
// the card and the exports show nothing larger). A JPEG larger than that is decoded at the
// smallest of its own DCT scales that gives no less than that; JPEG, PNG and TIFF are scaled
// smoothly row by row as they are decoded, and the other
// formats, whose readers give only the whole picture, are decoded whole within
// MaxWholeDecodeBytes and scaled at once. So decoding one picture costs at most a few hundred
// megabytes, whatever its depth.
constexpr int MaxPictureSide = 16384;
constexpr qint64 MaxPicturePixels = 64 * 1024 * 1024;
// A JPEG is decoded row by row, at an eighth of its size at the least: it may claim four times more.
constexpr int MaxJpegSide = 65500;
constexpr qint64 MaxJpegPixels = 4 * MaxPicturePixels;
constexpr qint64 MaxShownPixels = 4096 * 4096;
constexpr qint64 MaxWholeDecodeBytes = 192 * 1024 * 1024;
// A picture file is read only up to this size: the largest uncompressed picture within the bound.
constexpr qint64 MaxPictureFileBytes = MaxPicturePixels * 4 + 1024 * 1024;

// why, when given, says why there is no picture.
QImage PictureFromBytes(const QByteArray &bytes, PictureRefusal *why = nullptr);
// What a picture's header claims, read without decoding: its size (empty when the bytes tell
// none), whether it can be decoded within the bounds above, or why not, and the size it is
// then shown at (kept within MaxShownPixels, turned as its orientation says).
struct PictureClaim
{
    enum Verdict {
        NoPicture,     // of no format read
        Fits,          // decoded within the bounds
        Unreadable,    // damaged, or of a kind of its format that is not read
        TooManyPixels, // more pixels, or a longer side, than pictures of its format may have
        TooCostly,     // decoding would take more memory than allowed: cost of budget bytes
    };
    Verdict verdict = NoPicture;
    QSize size;
    // TooManyPixels: the bounds of its format.
    qint64 maxPixels = 0;
    int maxSide = 0;
    // TooCostly: the bytes decoding would take, and the most it may.
    qint64 cost = 0;
    qint64 budget = 0;
    QSize shown;
};
PictureClaim PictureClaimOf(const QByteArray &bytes);
// The same for pictures that come from outside the user's own files (the web service's notice and
// splash, the delivered themes), where a metafile has no place: it would be drawn by a program of
// its own, for seconds. A metafile is no picture here.
QImage RasterFromBytes(const QByteArray &bytes);
// The same decoded for a place of within pixels alone (as its orientation turns it): with pixels
// enough to fill it, no more (a JPEG at its smallest DCT scale that gives them, the other formats
// shrunk row by row as they are read), and never more than the picture is kept at.
QImage RasterFromBytes(const QByteArray &bytes, QSize within);
QImage LoadImageFile(const QString &path, PictureRefusal *why = nullptr);
// The size a picture file is shown at (as its orientation turns it), read from its header alone;
// an empty size when it is no picture or cannot be decoded within the bounds.
QSize PictureShownSize(const QString &path);
// The size a picture of that size is kept at: its own, or proportionally MaxShownPixels.
QSize PictureShownSize(QSize size);
// The bytes that decoding the picture file takes at its peak (its bytes, the picture, a reader's
// working copy), read from its header alone; 0 when it cannot be decoded within the bounds.
qint64 PictureCost(const QString &path);
// Saves as JPEG or BMP by the file's extension, as PNG otherwise (24 bits a pixel when the
// picture has no alpha channel); false when it could not.
bool SavePicture(const QImage &image, const QString &path, int jpegQuality = 90);
