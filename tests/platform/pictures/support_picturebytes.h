#pragma once

// Picture files made byte by byte, claiming more than they hold or carrying what a camera writes:
// for the picture tests and the picture benchmark.

#include <QBuffer>
#include <QFile>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QHash>
#include <QRect>
#include <QRgb>
#include <QTemporaryDir>

#include <tiffio.h>
#include <vector>

namespace PictureBytes {

// The JPEG with its frame header (marker "\xFF\xC0" baseline, "\xFF\xC2" progressive) set to
// claim width by height.
inline QByteArray claiming(QByteArray jpeg, const char *frameMarker, int width, int height)
{
    const qsizetype frame = jpeg.indexOf(frameMarker);
    if (frame < 0)
        return QByteArray();
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

// The picture as a progressive JPEG (its colours at half size, in ten scans) whose frame header
// claims width by height; with extraScans, its last scan comes that many times more.
inline QByteArray progressiveClaiming(const QImage &picture, int width, int height, int extraScans = 0)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(75);
    if (!writer.write(picture) || !jpeg.endsWith("\xFF\xD9"))
        return QByteArray();
    const qsizetype lastScan = jpeg.lastIndexOf("\xFF\xDA");
    jpeg.insert(jpeg.size() - 2, jpeg.mid(lastScan, jpeg.size() - 2 - lastScan).repeated(extraScans));
    return claiming(jpeg, "\xFF\xC2", width, height);
}

// The JPEG with an EXIF segment that holds the orientation, in either byte order.
inline QByteArray withOrientation(QByteArray jpeg, int orientation, bool bigEndian = true)
{
    const auto word = [bigEndian](quint32 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char(v >> (8 * (bigEndian ? bytes - 1 - i : i)));
        return out;
    };
    QByteArray exif = QByteArray("Exif\0\0", 6) + (bigEndian ? "MM" : "II") + word(42, 2) + word(8, 4);
    exif +=
        word(1, 2) + word(0x0112, 2) + word(3, 2) + word(1, 4) + word(quint32(orientation), 2) + word(0, 2);
    exif += word(0, 4); // no next directory
    QByteArray segment("\xFF\xE1");
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xFF);
    jpeg.insert(2, segment + exif);
    return jpeg;
}

// The 122 bytes of a TIFF's header and directory: one strip of width by height pixels of the given
// bits (grey, or a bilevel picture for 1) in the given compression, at offset, of bytes bytes.
inline QByteArray tiffDirectory(QSize size, int bits, quint32 compression, quint32 offset, quint32 bytes)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto put = [&](quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            tiff += char((v >> (8 * i)) & 0xFF);
    };
    const auto entry = [&](int tag, int type, quint32 value) {
        put(quint32(tag), 2), put(quint32(type), 2), put(1, 4), put(value, 4);
    };
    put(9, 2);
    entry(256, 4, quint32(size.width())), entry(257, 4, quint32(size.height())), entry(258, 3, quint32(bits));
    entry(259, 3, compression), entry(262, 3, 1), entry(273, 4, offset), entry(277, 3, 1);
    entry(278, 4, quint32(size.height())), entry(279, 4, bytes);
    put(0, 4);
    return tiff;
}

// A TIFF of 10,000 x 4,000 pixels (or of the size given) of one bit, uncompressed or in fax code
// (2), whose one strip starts at the given place and has the given bytes: 122 bytes in all.
inline QByteArray tiffWithStrip(quint32 offset, quint32 bytes, quint32 compression = 1, quint32 width = 10000,
                                quint32 height = 4000)
{
    return tiffDirectory(QSize(int(width), int(height)), 1, compression, offset, bytes);
}

// The start of a GIF of one frame at the given place on a screen of the given size, up to its
// frame's codes of 2 bits and more: four colours, the background the first. With transparent,
// index 0 is transparent.
inline QByteArray gifHead(QSize screen, QRect frame, const QList<QRgb> &colours, bool transparent)
{
    QByteArray out("GIF89a");
    const auto word = [&](int v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    word(screen.width());
    word(screen.height());
    out += QByteArray("\x81\x00\x00", 3);
    for (int i = 0; i < 4; ++i) {
        const QRgb c = colours.value(i);
        out += char(qRed(c));
        out += char(qGreen(c));
        out += char(qBlue(c));
    }
    if (transparent)
        out += QByteArray("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);
    out += '\x2C';
    word(frame.x());
    word(frame.y());
    word(frame.width());
    word(frame.height());
    return out + QByteArray("\x00\x02", 2); // no table of its own
}

// A GIF whose frame fills its screen of the given size, with blocks of 255 bytes of data whose
// codes are damaged from the first: a code its table does not hold.
inline QByteArray damagedGif(QSize screen, int blocks)
{
    QByteArray out =
        gifHead(screen, QRect(QPoint(0, 0), screen), QList<QRgb>(4, qRgb(0x7F, 0x7F, 0x7F)), false);
    for (int i = 0; i < blocks; ++i)
        out += char(255) + QByteArray(255, '\xFF');
    return out + QByteArray("\x00\x3B", 2);
}

// A GIF of one frame at the given place on a screen of the given size: its pixels are colour
// indexes row by row (of the four colours given), coded in LZW as an encoder codes them. With
// transparent, index 0 is transparent.
inline QByteArray gif(QSize screen, QRect frame, const QByteArray &indexes, const QList<QRgb> &colours,
                      bool transparent = false)
{
    QByteArray out = gifHead(screen, frame, colours, transparent);
    // The codes, with the widths a reader takes them at: one bit more once its table, which grows
    // a code behind the writer's, reaches the next power of two.
    constexpr int clear = 4;
    QByteArray data;
    quint32 bits = 0;
    int held = 0;
    int width = 3;
    int readerNext = clear + 2;
    bool first = true;
    const auto put = [&](int code) {
        bits |= quint32(code) << held;
        for (held += width; held >= 8; held -= 8, bits >>= 8)
            data += char(bits & 0xFF);
        if (code == clear) {
            width = 3;
            readerNext = clear + 2;
            first = true;
            return;
        }
        if (!first && readerNext < 4096 && ++readerNext == (1 << width) && width < 12)
            ++width;
        first = false;
    };
    QHash<quint32, int> table;
    int next = clear + 2;
    put(clear);
    int prefix = indexes.isEmpty() ? 0 : uchar(indexes.at(0));
    for (qsizetype i = 1; i < indexes.size(); ++i) {
        const int k = uchar(indexes.at(i));
        const quint32 key = quint32(prefix) << 8 | quint32(k);
        if (const auto found = table.constFind(key); found != table.constEnd()) {
            prefix = *found;
            continue;
        }
        put(prefix);
        table.insert(key, next++);
        if (next == 4096) {
            put(clear);
            table.clear();
            next = clear + 2;
        }
        prefix = k;
    }
    put(prefix);
    put(clear + 1);
    if (held > 0)
        data += char(bits & 0xFF);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out += char(block.size());
        out += block;
    }
    return out + QByteArray("\x00\x3B", 2);
}

// A TIFF of one strip claiming width by height pixels of the given bits, in the given
// compression, whose strip holds the bytes given.
inline QByteArray tiffClaiming(QSize size, int bits, quint32 compression, const QByteArray &strip)
{
    return tiffDirectory(size, bits, compression, 122, quint32(strip.size())) + strip;
}

// A grey TIFF of side by side pixels in zstd tiles of 16 by 16, each pixel of the samples given
// (the first grey, the others extra), all of them 0: a few kilobytes, however many samples.
inline QByteArray tiffOfSamples(int side, int samples)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("samples.tif"));
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tif)
        return QByteArray();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(side));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(side));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    std::vector<uint16_t> extra(size_t(samples - 1), EXTRASAMPLE_UNSPECIFIED);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(samples - 1), extra.data());
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ZSTD);
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(16));
    TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(16));
    std::vector<uchar> tile(size_t(TIFFTileSize64(tif)), 0);
    bool ok = !tile.empty();
    for (uint32_t t = 0; ok && t < TIFFNumberOfTiles(tif); ++t)
        ok = TIFFWriteEncodedTile(tif, t, tile.data(), tmsize_t(tile.size())) >= 0;
    TIFFClose(tif);
    QFile f(path);
    return ok && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A white page of 10,000 by 4,000 pixels of one bit as libtiff writes it in fax code (group 4):
// a few hundred bytes, every row the same as the one above.
inline QByteArray blankFaxPage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.tif"));
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tif)
        return QByteArray();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(10000));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(4000));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(4000));
    std::vector<uchar> row(1250, 0);
    bool ok = true;
    for (uint32_t y = 0; y < 4000; ++y)
        ok = ok && TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
    TIFFClose(tif);
    QFile f(path);
    return ok && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace PictureBytes
