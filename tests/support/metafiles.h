// Windows metafiles built record by record, for the tests and benchmarks that draw them.
#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <dlfcn.h>
#include <iconv.h>
#include <thread>
#include <vector>

namespace Metafiles {

inline void put16(QByteArray &out, int v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

inline void put32(QByteArray &out, qint64 v)
{
    put16(out, int(v & 0xFFFF));
    put16(out, int((v >> 16) & 0xFFFF));
}

// --- WMF: records of 16-bit words, parameters in reverse order -----------------------------------

inline QByteArray wmfRecord(int function, const QList<int> &words)
{
    QByteArray r;
    put32(r, 3 + words.size());
    put16(r, function);
    for (int w : words)
        put16(r, w);
    return r;
}

inline QByteArray wmfSolidBrush(quint32 colorRef)
{
    return wmfRecord(0x02FC, {0, int(colorRef & 0xFFFF), int(colorRef >> 16), 0});
}

inline QByteArray wmfSelect(int object)
{
    return wmfRecord(0x012D, {object});
}

inline QByteArray wmfRectangle(int left, int top, int right, int bottom)
{
    return wmfRecord(0x041B, {bottom, right, top, left});
}

// One record of polygons (POLYPOLYGON), each a list of corners.
inline QByteArray wmfPolyPolygon(const QList<QList<QPoint>> &polygons)
{
    QList<int> words{int(polygons.size())};
    for (const QList<QPoint> &polygon : polygons)
        words << int(polygon.size());
    for (const QList<QPoint> &polygon : polygons)
        for (const QPoint &corner : polygon)
            words << corner.x() << corner.y();
    return wmfRecord(0x0538, words);
}

// A polygon of count corners zigzagging across a drawing of size by size units, top to bottom.
inline QByteArray wmfZigzagPolygon(int size, int count)
{
    QList<int> words{count};
    for (int i = 0; i < count; ++i)
        words << int(qint64(i) * size / count) << (i % 2 ? 0 : size);
    return wmfRecord(0x0324, words);
}

// A bitmap of one bit a pixel, its header headerBytes long, claiming side by side pixels but
// holding a few bytes of them, stretched over the first `over` by `over` units (STRETCHDIB).
inline QByteArray wmfClaimingBitmap(int headerBytes, int side, int over = 100)
{
    QByteArray dib;
    put32(dib, headerBytes);
    put32(dib, side), put32(dib, side);
    put16(dib, 1), put16(dib, 1);
    dib += QByteArray(std::max<qsizetype>(0, headerBytes - dib.size()), '\0');
    dib += QByteArray::fromHex("00000000ffffff00") + QByteArray(64, '\x55');
    QList<int> words{0x0020, 0x00CC, 0, side, side, 0, 0, over, over, 0, 0};
    for (qsizetype i = 0; i + 1 < dib.size(); i += 2)
        words << (uchar(dib[i]) | (uchar(dib[i + 1]) << 8));
    return wmfRecord(0x0F43, words);
}

inline QByteArray wmfEllipse(int left, int top, int right, int bottom)
{
    return wmfRecord(0x0418, {bottom, right, top, left});
}

// An arc (0x0817), a pie (0x081A) or a chord (0x0830) of the ellipse in the box, from the start to
// the end point.
inline QByteArray wmfArc(int function, const QRect &box, const QPoint &start, const QPoint &end)
{
    return wmfRecord(
        function, {end.y(), end.x(), start.y(), start.x(), box.bottom(), box.right(), box.top(), box.left()});
}

// count small shapes of corners corners each, in a grid over a drawing of size by size units, in
// one record (POLYPOLYGON): clip art's detail.
inline QByteArray wmfSmallShapes(int size, int count, int corners, int radius)
{
    QList<QList<QPoint>> shapes;
    const int across = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
        const QPoint centre((i % across) * size / across + radius, (i / across) * size / across + radius);
        QList<QPoint> shape;
        for (int c = 0; c < corners; ++c) {
            const double a = 2 * M_PI * c / corners;
            shape << centre + QPoint(int(radius * std::cos(a)), int(radius * std::sin(a)));
        }
        shapes << shape;
    }
    return wmfPolyPolygon(shapes);
}

// A drawing of width by height units: red, its right half blue and the bottom quarter of its left
// half green, with no outline.
inline QByteArray wmfColours(int width, int height)
{
    return wmfRecord(0x020B, {0, 0}) + wmfRecord(0x020C, {height, width}) + wmfSolidBrush(0x0000FF) +
           wmfRecord(0x02FA, {5, 0, 0, 0, 0}) + wmfSelect(0) + wmfSelect(1) +
           wmfRectangle(0, 0, width, height) + wmfSolidBrush(0xFF0000) + wmfSelect(2) +
           wmfRectangle(width / 2, 0, width, height) + wmfSolidBrush(0x00FF00) + wmfSelect(3) +
           wmfRectangle(0, height * 3 / 4, width / 2, height);
}

inline QByteArray standardWmf(const QByteArray &records)
{
    const QByteArray body = records + wmfRecord(0, {});
    // The largest record, in words: the library refuses a record larger than the header says.
    qint64 largest = 16;
    for (qsizetype at = 0; at + 4 <= body.size();) {
        const qint64 words = qint64(uchar(body[at])) | qint64(uchar(body[at + 1])) << 8 |
                             qint64(uchar(body[at + 2])) << 16 | qint64(uchar(body[at + 3])) << 24;
        largest = std::max(largest, words);
        at += std::max<qint64>(words, 3) * 2;
    }
    QByteArray header;
    put16(header, 1);
    put16(header, 9);
    put16(header, 0x0300);
    put32(header, (18 + body.size()) / 2);
    put16(header, 8); // objects
    put32(header, largest);
    put16(header, 0);
    return header + body;
}

// A metafile whose placeable header gives width by height units, unitsPerInch to the inch.
inline QByteArray placeableWmf(int width, int height, int unitsPerInch, const QByteArray &records)
{
    QByteArray header;
    put32(header, 0x9AC6CDD7);
    put16(header, 0);
    put16(header, 0), put16(header, 0), put16(header, width), put16(header, height);
    put16(header, unitsPerInch);
    put32(header, 0);
    int sum = 0;
    for (int i = 0; i < header.size(); i += 2)
        sum ^= uchar(header[i]) | (uchar(header[i + 1]) << 8);
    put16(header, sum);
    return header + standardWmf(records);
}

// --- EMF: records of 32-bit values ------------------------------------------------------------------

inline QByteArray emfRecord(quint32 type, const QList<qint64> &values)
{
    QByteArray r;
    put32(r, type);
    put32(r, 8 + 4 * values.size());
    for (qint64 v : values)
        put32(r, v);
    return r;
}

// The drawing of wmfColours() in width by height pixels from (left, top).
inline QByteArray emfColours(int width, int height, int left = 0, int top = 0)
{
    const qint64 nullPen = 0x80000008;
    return emfRecord(39, {1, 0, 0x0000FF, 0}) + emfRecord(37, {1}) + emfRecord(37, {nullPen}) +
           emfRecord(43, {left, top, left + width, top + height}) + emfRecord(39, {2, 0, 0xFF0000, 0}) +
           emfRecord(37, {2}) + emfRecord(43, {left + width / 2, top, left + width, top + height}) +
           emfRecord(39, {3, 0, 0x00FF00, 0}) + emfRecord(37, {3}) +
           emfRecord(43, {left, top + height * 3 / 4, left + width / 2, top + height});
}

// Arial of 16 pixels, made and chosen: the object after those of emfColours().
inline QByteArray emfFont()
{
    QByteArray font = emfRecord(82, {4, -16, 0, 0, 0, 400, 0, 0}) +
                      QByteArray::fromHex("41007200690061006c00") + QByteArray(54, '\0');
    const qint64 fontSize = font.size();
    for (int i = 0; i < 4; ++i)
        font[4 + i] = char((fontSize >> (8 * i)) & 0xFF);
    return font + emfRecord(37, {4});
}

// "Hello" at (x, y) in the font chosen (ExtTextOutW): as letters, or as the numbers of the font's
// glyphs (ETO_GLYPH_INDEX), as office programs write their texts.
inline QByteArray emfTextRecord(int x, int y, bool glyphNumbers = false)
{
    const QByteArray hello =
        QByteArray::fromHex(glyphNumbers ? "2b0048004f004f0052000000" : "480065006c006c006f000000");
    QByteArray text;
    put32(text, 84);
    put32(text, 8 + 68 + hello.size() + 5 * 4);
    for (qint64 v : {0, 0, 200, 100, 1, 0, 0})
        put32(text, v);
    const qint64 options = glyphNumbers ? 0x10 : 0;
    for (qint64 v :
         {qint64(x), qint64(y), qint64(5), qint64(76), options, qint64(0), qint64(0), qint64(0), qint64(0)})
        put32(text, v);
    put32(text, 76 + hello.size());
    text += hello;
    for (int i = 0; i < 5; ++i)
        put32(text, 10);
    return text;
}

// "Hello" in Arial of 16 pixels at (x, y): a font made and chosen, then ExtTextOutW.
inline QByteArray emfText(int x, int y)
{
    return emfFont() + emfTextRecord(x, y);
}

// count texts at (x, y), written as glyph numbers.
inline QByteArray emfGlyphTexts(int x, int y, int count)
{
    return emfFont() + emfTextRecord(x, y, true).repeated(count);
}

// The drawing of wmfColours() as a bitmap of 4 by 4 pixels, stretched over width by height.
inline QByteArray emfBitmap(int width, int height)
{
    // Rows from the bottom up, three pixels of blue, green and red bytes to two words and a half.
    const QList<qint64> red{0x00FF0000, 0x00FFFF00, 0x0000FF00};
    const QList<qint64> green{0x0000FF00, 0x00FF00FF, 0x0000FF00};
    const QList<qint64> head{0, 0,  width, height, 0,  0, 0,          0,     4,
                             4, 80, 40,    120,    48, 0, 0x00CC0020, width, height};
    const QList<qint64> bitmapHeader{40, 4, 4, 1 | (24 << 16), 0, 0, 0, 0, 0, 0};
    return emfRecord(81, head + bitmapHeader + green + red + red + red);
}

// A comment record that makes the file `bytes` long, which no reader draws.
inline QByteArray emfComment(qint64 bytes)
{
    QByteArray r;
    put32(r, 70);
    put32(r, bytes);
    put32(r, bytes - 12);
    return r + QByteArray(bytes - 12, '\0');
}

// A pen width pixels wide as office programs make them (geometric: a cosmetic pen is drawn a pixel
// wide whatever its width), with round joins and ends, of the colour given, made as the object
// given and chosen; and the stock pen that draws nothing.
inline QByteArray emfPen(int object, int width, quint32 colorRef = 0x0000FF)
{
    return emfRecord(38, {object, 0x10000, width, 0, colorRef}) + emfRecord(37, {object});
}

inline QByteArray emfNullPen()
{
    return emfRecord(37, {0x80000008});
}

inline QByteArray emfSolidBrush(int object, quint32 colorRef)
{
    return emfRecord(39, {object, 0, colorRef, 0}) + emfRecord(37, {object});
}

// A polyline (4) or a polygon (3) through the points, with their bounds.
inline QByteArray emfPoints(quint32 type, const QList<QPoint> &points)
{
    QRect bounds;
    for (const QPoint &p : points)
        bounds |= QRect(p, QSize(1, 1));
    QList<qint64> values{bounds.left(), bounds.top(), bounds.right(), bounds.bottom(), points.size()};
    for (const QPoint &p : points)
        values << p.x() << p.y();
    return emfRecord(type, values);
}

// Polygons in one record (POLYPOLYGON).
inline QByteArray emfPolyPolygon(const QList<QList<QPoint>> &polygons)
{
    QRect bounds;
    qint64 total = 0;
    for (const QList<QPoint> &polygon : polygons) {
        total += polygon.size();
        for (const QPoint &p : polygon)
            bounds |= QRect(p, QSize(1, 1));
    }
    QList<qint64> values{bounds.left(),   bounds.top(),    bounds.right(),
                         bounds.bottom(), polygons.size(), total};
    for (const QList<QPoint> &polygon : polygons)
        values << polygon.size();
    for (const QList<QPoint> &polygon : polygons)
        for (const QPoint &p : polygon)
            values << p.x() << p.y();
    return emfRecord(8, values);
}

// count points zigzagging across width by height pixels from the left, between its top and its
// bottom.
inline QList<QPoint> zigzag(int width, int height, int count)
{
    QList<QPoint> points;
    for (int i = 0; i < count; ++i)
        points << QPoint(int(qint64(i) * width / count), i % 2 ? height : 0);
    return points;
}

// An ellipse (42), a rectangle (43), or the clip narrowed to a rectangle (30).
inline QByteArray emfBox(quint32 type, const QRect &box)
{
    return emfRecord(type, {box.left(), box.top(), box.right() + 1, box.bottom() + 1});
}

// A line through count points zigzagging across a drawing of size by size pixels, with a pen
// width pixels wide, as office programs draw a chart's lines.
inline QByteArray emfWideLine(int size, int count, int width)
{
    return emfPen(5, width) + emfPoints(4, zigzag(size, size, count));
}

// A transform of the drawing (SETWORLDTRANSFORM): turned by the angle given, in degrees, about the
// point given.
inline QByteArray emfTurned(double degrees, const QPointF &about)
{
    const double a = degrees * M_PI / 180;
    const auto bits = [](double v) { return qint64(std::bit_cast<quint32>(float(v))); };
    const double c = std::cos(a);
    const double s = std::sin(a);
    return emfRecord(35,
                     {bits(c), bits(s), bits(-s), bits(c), bits(about.x() - c * about.x() + s * about.y()),
                      bits(about.y() - s * about.x() - c * about.y())});
}

// A page of text as office programs write it: its mapping, colour and alignment set, a font made
// and chosen (Arial of `height` pixels), then count texts of `letters` glyph numbers each
// (ExtTextOutW with ETO_GLYPH_INDEX and the advance of each letter), line after line down a page
// of width by height pixels.
inline QByteArray emfTextPage(int width, int height, int count, int letters = 14, int pixelHeight = 16)
{
    QByteArray font = emfRecord(82, {1, -pixelHeight, 0, 0, 0, 400, 0, 0}) +
                      QByteArray::fromHex("41007200690061006c00") + QByteArray(54, '\0');
    const qint64 fontSize = font.size();
    for (int i = 0; i < 4; ++i)
        font[4 + i] = char((fontSize >> (8 * i)) & 0xFF);
    QByteArray page = emfRecord(17, {1}) + emfRecord(18, {1}) + emfRecord(22, {24}) + emfRecord(24, {0}) +
                      font + emfRecord(37, {1});
    const int advance = pixelHeight / 2;
    const int perLine = std::max(1, width / ((letters + 1) * advance));
    const int lines = std::max(1, (count + perLine - 1) / perLine);
    const int lineHeight = std::max(1, height / lines);
    for (int i = 0; i < count; ++i) {
        const int x = (i % perLine) * (letters + 1) * advance;
        const int y = (i / perLine) * lineHeight + pixelHeight;
        const int stringBytes = (2 * letters + 3) / 4 * 4;
        QByteArray text;
        put32(text, 84);
        put32(text, 8 + 68 + stringBytes + 4 * letters);
        for (qint64 v : {qint64(x), qint64(y - pixelHeight), qint64(x + letters * advance), qint64(y + 4),
                         qint64(1), qint64(0), qint64(0)})
            put32(text, v);
        for (qint64 v : {qint64(x), qint64(y), qint64(letters), qint64(76), qint64(0x10), qint64(0),
                         qint64(0), qint64(0), qint64(0)})
            put32(text, v);
        put32(text, 76 + stringBytes);
        QByteArray glyphs;
        for (int l = 0; l < letters; ++l)
            put16(glyphs, 36 + (i * 7 + l * 11) % 57); // the numbers of Arial's letters
        text += glyphs + QByteArray(stringBytes - glyphs.size(), '\0');
        for (int l = 0; l < letters; ++l)
            put32(text, advance);
        page += text;
    }
    return page;
}

// A photo of width by height pixels, as an office program puts one in (StretchDIBits of a bitmap
// of 24 bits a pixel), drawn over the rectangle given: smooth colours with a grain, which PNG
// compresses as little as a photo.
inline QByteArray emfPhoto(int width, int height, const QRect &over)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    QByteArray pixels(qsizetype(rowBytes) * height, '\0');
    quint32 grain = 12345;
    for (int y = 0; y < height; ++y) {
        char *row = pixels.data() + qsizetype(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            grain = grain * 1103515245 + 12345;
            const int noise = int((grain >> 16) & 31) - 16;
            row[3 * x] = char(std::clamp(x * 255 / width + noise, 0, 255));
            row[3 * x + 1] = char(std::clamp(y * 255 / height + noise, 0, 255));
            row[3 * x + 2] = char(std::clamp((x + y) * 128 / (width + height) + 64 + noise, 0, 255));
        }
    }
    const qint64 headerAt = 80;
    const QList<qint64> head{
        over.left(), over.top(), over.right(), over.bottom(), over.left(), over.top(),    0,
        0,           width,      height,       headerAt,      40,          headerAt + 40, pixels.size(),
        0,           0x00CC0020, over.width(), over.height()};
    const QList<qint64> bitmapHeader{40, width, height, 1 | (24 << 16), 0, pixels.size(), 0, 0, 0, 0};
    QByteArray record = emfRecord(81, head + bitmapHeader);
    record += pixels;
    const qint64 size = record.size();
    for (int i = 0; i < 4; ++i)
        record[4 + i] = char((size >> (8 * i)) & 0xFF);
    return record;
}

// A chart as office programs draw one: its frame and grid, count bars, and a line through count
// points with a pen 3 pixels wide and round joins, over width by height pixels.
inline QByteArray emfChart(int width, int height, int count)
{
    QByteArray chart =
        emfSolidBrush(1, 0xF0F0F0) + emfPen(2, 1, 0x808080) + emfBox(43, QRect(0, 0, width, height));
    for (int i = 1; i < 10; ++i)
        chart += emfPoints(4, {QPoint(0, i * height / 10), QPoint(width, i * height / 10)});
    chart += emfSolidBrush(3, 0xC07030) + emfNullPen();
    const int bar = std::max(1, width / count);
    for (int i = 0; i < count; ++i) {
        const int top = height / 10 + (i * 37) % (height * 7 / 10);
        chart += emfBox(43, QRect(i * bar, top, std::max(1, bar - 1), height - top));
    }
    QList<QPoint> line;
    for (int i = 0; i < count; ++i)
        line << QPoint(i * bar + bar / 2, height / 5 + (i * 53) % (height * 3 / 5));
    return chart + emfPen(4, 3, 0x2020C0) + emfPoints(4, line);
}

// An enhanced metafile whose bounds are the rectangle given, 96 pixels an inch.
inline QByteArray emf(const QRect &bounds, const QByteArray &records, bool withEnd = true)
{
    const QByteArray body = records + (withEnd ? emfRecord(14, {0, 16, 20}) : QByteArray());
    const auto hundredthsOfMm = [](int pixels) { return qint64(pixels) * 2540 / 96; };
    QByteArray header;
    put32(header, 1);
    put32(header, 88);
    put32(header, bounds.left()), put32(header, bounds.top());
    put32(header, bounds.left() + bounds.width()), put32(header, bounds.top() + bounds.height());
    put32(header, 0), put32(header, 0);
    put32(header, hundredthsOfMm(bounds.width())), put32(header, hundredthsOfMm(bounds.height()));
    header += " EMF";
    put32(header, 0x10000);
    put32(header, 88 + body.size());
    put32(header, 0);                   // the number of records, which the readers find for themselves
    put16(header, 8), put16(header, 0); // the objects it makes
    put32(header, 0), put32(header, 0), put32(header, 0);
    put32(header, 1920), put32(header, 1080), put32(header, 508), put32(header, 286);
    return header + body;
}

// A WMF that asks for more work than its bound: 20,000 fills of 8,000 by 8,000 pixels, minutes of
// work without the bound. It is drawn up to the bound, a large part of a second, and then refused.
inline QByteArray slowWmf()
{
    return placeableWmf(8000, 8000, 96,
                        wmfSolidBrush(0xFF) + wmfSelect(0) + wmfRectangle(0, 0, 8000, 8000).repeated(20000));
}

// A pen of the width given (in the drawing's units) and colour, made as the object given (the
// lowest free one) and chosen; and the same for a brush that fills nothing.
inline QByteArray wmfPen(int width, quint32 colorRef, int object)
{
    return wmfRecord(0x02FA, {0, width, 0, int(colorRef & 0xFFFF), int(colorRef >> 16)}) + wmfSelect(object);
}

inline QByteArray wmfNullBrush(int object)
{
    return wmfRecord(0x02FC, {1, 0, 0, 0}) + wmfSelect(object);
}

// A WMF of a few bytes claiming 29,341 by 32,767 pixels, whose one line runs across it with a pen
// 3,000 units wide: the library stamps a pen of hundreds of pixels a side at every point of the
// line, billions of pixels set, seconds of work for its one record.
inline QByteArray thickPenWmf()
{
    return placeableWmf(29341, 32767, 96,
                        wmfRecord(0x020B, {0, 0}) + wmfRecord(0x020C, {32767, 29341}) + wmfPen(3000, 0, 0) +
                            wmfRecord(0x0214, {0, 0}) + wmfRecord(0x0213, {32767, 29341}));
}

// A WMF whose text record makes libwmf read through a null pointer.
inline QByteArray wmfCrashingItsReader()
{
    return QByteArray::fromHex(
        "d7cdc69a006d65730000c8006400600000000000dd57010009000003420000000800000400000000"
        "050000000b0200000000050000000c026400c80010000000fb02ecff000000000000900100000000"
        "00000000417269616c000000040000002d010000050000000902ff000000090000002105050048656c6c6f00"
        "0a000a0005000000576f726c6400030000000000");
}

// Threads of this process that do what other threads of the program do at their first use of
// something, as long as they live: open and close text converters (iconv_open, as the EMF
// converter does for its texts), or load and unload libraries (the toolkit's image plugins and the
// converters' modules, as plugins, name lookups and media back ends are loaded).
class BusyThreads
{
public:
    enum Kind { Converters, Libraries };

    BusyThreads(Kind kind, int count)
    {
        std::vector<QByteArray> libraries;
        if (kind == Libraries) {
            const QString plugins =
                QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats");
            for (const QString &folder : {plugins, QStringLiteral("/usr/lib/x86_64-linux-gnu/gconv")}) {
                QDirIterator it(folder, {QStringLiteral("*.so")}, QDir::Files);
                while (it.hasNext() && libraries.size() < 40)
                    libraries.push_back(QFile::encodeName(it.next()));
            }
        }
        for (int t = 0; t < count; ++t)
            m_threads.emplace_back([this, kind, libraries] {
                static const char *const sets[] = {"UTF-16LE", "ISO-8859-7", "CP1251", "KOI8-R",
                                                   "EUC-JP",   "SHIFT_JIS",  "CP1256", "GB18030",
                                                   "BIG5",     "ISO-8859-15"};
                for (size_t i = 0; !m_stop; ++i) {
                    if (kind == Converters) {
                        const iconv_t cd = iconv_open("UTF-8", sets[i % std::size(sets)]);
                        if (cd != iconv_t(-1))
                            iconv_close(cd);
                    } else if (!libraries.empty()) {
                        if (void *h =
                                dlopen(libraries[i % libraries.size()].constData(), RTLD_NOW | RTLD_LOCAL))
                            dlclose(h);
                    }
                }
            });
    }

    ~BusyThreads()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace Metafiles
