#pragma once

// What word processors, browsers and presentation programs put on the clipboard for a copy of
// words and photos, made here as they make it. The rich text comes piece by piece to a sink, so
// that one of hundreds of megabytes need never be held whole.

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QSize>
#include <QtEndian>

#include <functional>

namespace OfficeCopies {

using Sink = std::function<void(QByteArrayView piece)>;

// A photo: light across it, shade down it and a camera's grain, which a JPEG keeps at about the
// size a camera's photo takes.
inline QImage photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator grain(quint32(size.width() * 31 + size.height()));
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int shade = y * 200 / qMax(1, size.height());
        for (int x = 0; x < size.width(); ++x) {
            const int light = x * 220 / qMax(1, size.width());
            const int g = int(grain.bounded(24));
            line[x] =
                qRgb(qMin(255, light + g), qMin(255, 40 + shade / 2 + g), qMin(255, 255 - shade + g / 2));
        }
    }
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A photo as a program copies it: its encoded bytes ("jpegblip" or "pngblip") and its pixels.
struct Photo
{
    QByteArray bytes;
    QSize size;
    const char *blip = "jpegblip";
};

inline Photo jpegPhoto(QSize size, int quality = 85)
{
    return {encoded(photo(size), "JPEG", quality), size, "jpegblip"};
}

// Bytes as RTF writes a picture's data: hexadecimal digits in lines of 128.
inline void hexLines(QByteArrayView bytes, const Sink &sink)
{
    constexpr qsizetype Line = 64;
    QByteArray out;
    out.reserve(qMin<qsizetype>(bytes.size(), 1 << 20) * 2 + (1 << 15));
    for (qsizetype from = 0; from < bytes.size(); from += Line) {
        out += bytes.sliced(from, qMin(Line, bytes.size() - from)).toByteArray().toHex();
        out += '\n';
        if (out.size() >= (1 << 21)) {
            sink(out);
            out.clear();
        }
    }
    if (!out.isEmpty())
        sink(out);
}

// The uncompressed bitmap a word processor writes beside a picture for older readers: a 24-bit
// bitmap without its file header, row by row.
inline void standInBitmap(QSize size, const Sink &sink)
{
    const int rowBytes = (size.width() * 3 + 3) & ~3;
    QByteArray header(40, '\0');
    auto *h = reinterpret_cast<uchar *>(header.data());
    qToLittleEndian<quint32>(40, h);
    qToLittleEndian<qint32>(size.width(), h + 4);
    qToLittleEndian<qint32>(size.height(), h + 8);
    qToLittleEndian<quint16>(1, h + 12);
    qToLittleEndian<quint16>(24, h + 14);
    qToLittleEndian<quint32>(quint32(rowBytes) * quint32(size.height()), h + 20);
    hexLines(header, sink);
    // Some rows at a time: a photo's bitmap is tens of megabytes.
    const int rowsAtOnce = qMax(1, (1 << 20) / rowBytes);
    QByteArray rows;
    for (int y = 0; y < size.height(); y += rowsAtOnce) {
        const int n = qMin(rowsAtOnce, size.height() - y);
        rows.resize(qsizetype(rowBytes) * n);
        for (qsizetype k = 0; k < rows.size(); ++k)
            rows[k] = char((k + y) % 251);
        hexLines(rows, sink);
    }
}

inline QByteArray paragraphs(const QStringList &words)
{
    QByteArray out;
    for (const QString &w : words)
        out += "\\pard\\plain\\f0\\fs24 " + w.toLatin1() + "\\par\n";
    return out;
}

// A word processor's RTF: its tables and styles, the words before, each photo twice (its own
// bytes for readers of today in \shppict, the bitmap for older readers in \nonshppict), the words
// after.
inline void wordProcessorRtf(const QStringList &before, const QList<Photo> &photos, const QStringList &after,
                             const Sink &sink)
{
    sink("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\froman\\fcharset0 Times New "
         "Roman;}}{\\colortbl;\\red0\\green0\\blue0;}{\\*\\generator Writer;}{\\info{\\title Holiday}}"
         "\\paperw11906\\paperh16838\\margl1440\\margr1440\n");
    sink(paragraphs(before));
    int id = 1025;
    for (const Photo &p : photos) {
        const QByteArray size = "\\picw" + QByteArray::number(p.size.width() * 26) + "\\pich" +
                                QByteArray::number(p.size.height() * 26) + "\\picwgoal" +
                                QByteArray::number(p.size.width() * 15) + "\\pichgoal" +
                                QByteArray::number(p.size.height() * 15) + "\\picscalex14\\picscaley14";
        sink("\\pard\\plain {\\*\\shppict{\\pict{\\*\\picprop\\shplid" + QByteArray::number(id++) +
             "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}}" + size + "\\" + p.blip +
             "\\bliptag-1830 {\\*\\blipuid 92e1f2a00000000000000000000000aa}\n");
        hexLines(p.bytes, sink);
        sink("}}{\\nonshppict{\\pict" + size + "\\dibitmap0\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes" +
             QByteArray::number((p.size.width() * 3 + 3) & ~3) + "\n");
        standInBitmap(p.size, sink);
        sink("}}\\par\n");
    }
    sink(paragraphs(after));
    sink("}");
}

inline QByteArray wordProcessorRtf(const QStringList &before, const QList<Photo> &photos,
                                   const QStringList &after)
{
    QByteArray rtf;
    wordProcessorRtf(before, photos, after, [&rtf](QByteArrayView piece) { rtf += piece; });
    return rtf;
}

// A browser's selection of a page whose photos are inside their addresses ("data:"): the HTML it
// hands over alone.
inline QByteArray browserHtml(const QStringList &words, const QList<Photo> &photos)
{
    QByteArray html = "<html><body>\n<!--StartFragment-->";
    for (const QString &w : words)
        html += "<p>" + w.toUtf8() + "</p>\n";
    for (const Photo &p : photos) {
        html += "<figure><img width=\"" + QByteArray::number(p.size.width() / 4) + "\" height=\"" +
                QByteArray::number(p.size.height() / 4) + "\" src=\"data:image/jpeg;base64," +
                p.bytes.toBase64() + "\"><figcaption>a photo</figcaption></figure>\n";
    }
    html += "<!--EndFragment-->\n</body></html>";
    return html;
}

// A presentation program's copy of a slide's text with its pictures: RTF whose pictures are PNGs
// (a chart, a photo) in groups of their own, and HTML beside it.
inline QByteArray presentationRtf(const QStringList &words, const QList<Photo> &pictures)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Calibri;}}\n";
    rtf += paragraphs(words);
    for (const Photo &p : pictures) {
        rtf += "\\pard {\\pict\\" + QByteArray(p.blip) + "\\picw" + QByteArray::number(p.size.width()) +
               "\\pich" + QByteArray::number(p.size.height()) + "\\picwgoal" +
               QByteArray::number(p.size.width() * 15) + "\\pichgoal" +
               QByteArray::number(p.size.height() * 15) + "\n";
        hexLines(p.bytes, [&rtf](QByteArrayView piece) { rtf += piece; });
        rtf += "}\\par\n";
    }
    rtf += "}";
    return rtf;
}

} // namespace OfficeCopies
