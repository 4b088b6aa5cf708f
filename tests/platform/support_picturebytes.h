#pragma once

// Picture files made byte by byte, claiming more than they hold or carrying what a camera writes:
// for the picture tests and the picture benchmark.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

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

// A TIFF of 10,000 x 4,000 pixels (or of the size given) of one bit, uncompressed or in fax code
// (2), whose one strip starts at the given place and has the given bytes: 122 bytes in all.
inline QByteArray tiffWithStrip(quint32 offset, quint32 bytes, quint32 compression = 1, quint32 width = 10000,
                                quint32 height = 4000)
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
    entry(256, 4, width), entry(257, 4, height), entry(258, 3, 1), entry(259, 3, compression),
        entry(262, 3, 1);
    entry(273, 4, offset), entry(277, 3, 1), entry(278, 4, height), entry(279, 4, bytes);
    put(0, 4);
    return tiff;
}

} // namespace PictureBytes
