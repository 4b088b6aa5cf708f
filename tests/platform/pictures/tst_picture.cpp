#include "platform/pictures/gifreader.h"
#include "platform/pictures/jpegreader.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/rowshrinker.h"
#include "platform/pictures/support_picturebytes.h"
#include "support/forgedpicture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

#include <optional>

namespace {
using PictureBytes::claiming;
using PictureBytes::tiffWithStrip;
using PictureBytes::withOrientation;

// A GIF of a screen of that size with one frame at that place, of two colours, black and white:
// the data of a single white pixel.
QByteArray gifOf(QSize screen, QRect frame)
{
    QByteArray gif("GIF89a");
    const auto word = [&](int v) {
        gif += char(v & 0xFF);
        gif += char((v >> 8) & 0xFF);
    };
    word(screen.width());
    word(screen.height());
    gif += QByteArray("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 9); // two colours
    gif += '\x2C';
    word(frame.x());
    word(frame.y());
    word(frame.width());
    word(frame.height());
    gif += QByteArray("\x00\x02\x02\x4C\x01\x00\x3B", 7); // clear, one pixel, end
    return gif;
}

// A GIF of one frame whose screen and frame claim width by height pixels, with the data of a
// single pixel: a reader that believes the header decodes the whole claimed size.
QByteArray gifClaiming(int width, int height)
{
    return gifOf(QSize(width, height), QRect(0, 0, width, height));
}

// The four colours of the GIFs written here: blue (the background), red, green and white.
QList<QRgb> gifColours()
{
    return {qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 255)};
}

// A BMP header of 24 bits a pixel claiming width by height pixels, with no pixels after it.
QByteArray bmpClaiming(int width, int height)
{
    QByteArray bmp(54, '\0');
    const auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, 54);
    put(10, 54);
    put(14, 40);
    put(18, quint32(width));
    put(22, quint32(height));
    bmp[26] = 1;
    bmp[28] = 24;
    return bmp;
}

// An icon of one picture whose directory says 1 by 1 pixel and whose bitmap header says width by
// height (the height of picture and mask together) and bits a pixel, with the pixels of 1 by 1.
QByteArray iconClaiming(int width, int height, int bits = 32)
{
    QByteArray ico;
    const auto put = [&](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            ico += char(i < 4 ? (v >> (8 * i)) & 0xFF : 0);
    };
    put(0, 2), put(1, 2), put(1, 2);                             // an icon file of one picture
    put(1, 1), put(1, 1), put(0, 2), put(1, 2), put(32, 2);      // 1 by 1, 32 bits
    put(48, 4), put(22, 4);                                      // its bytes and where they start
    put(40, 4), put(quint32(width), 4), put(quint32(height), 4); // the bitmap header
    put(1, 2), put(quint32(bits), 2), put(0, 4), put(8, 4), put(0, 16);
    put(0xFF0000FF, 4), put(0, 4); // the pixel and the mask's row
    return ico;
}

// A picture's bytes in the given format, written by the toolkit.
QByteArray encoded(const QImage &image, const char *format, int compression = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (compression >= 0)
        writer.setCompression(compression);
    return writer.write(image) ? bytes : QByteArray();
}

QImage filled(QSize size, QImage::Format format, QColor colour)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// A JPEG of 16 by 16 pixels whose frame header claims width by height: the reader decodes the
// claimed size (the missing data as grey), which shows how large a picture it would make.
QByteArray jpegClaiming(int width, int height)
{
    return claiming(encoded(filled(QSize(16, 16), QImage::Format_RGB32, Qt::red), "jpeg"), "\xFF\xC0", width,
                    height);
}

// A progressive JPEG of 16 by 16 pixels (ten scans) whose frame header claims width by height;
// with extraScans, its last scan comes that many times more.
QByteArray progressiveClaiming(int width, int height, int extraScans = 0)
{
    return PictureBytes::progressiveClaiming(filled(QSize(16, 16), QImage::Format_RGB32, Qt::red), width,
                                             height, extraScans);
}

// A picture of 64 by 32 pixels in four quadrants, red, green / blue, yellow, as a camera holds it.
QImage quadrants()
{
    QImage image(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y,
                           y < 16 ? (x < 32 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                  : (x < 32 ? qRgb(0, 0, 255) : qRgb(255, 255, 0)));
    return image;
}

// The quadrants as a TIFF with the orientation tag: RGB lines in strips (read line by line), or a
// palette in strips or in tiles (read through libtiff's RGBA reader).
enum class TiffLayout { RgbStrips, PaletteStrips, PaletteTiles };

QByteArray tiffQuadrants(int orientation, TiffLayout layout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.tif"));
    const QImage image = quadrants();
    const int w = image.width();
    const int h = image.height();
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tif)
        return QByteArray();
    const bool palette = layout != TiffLayout::RgbStrips;
    const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(palette ? 1 : 3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(orientation));
    std::vector<uint16_t> map[3];
    for (int c = 0; c < 3; ++c) {
        map[c].assign(256, 0);
        for (int i = 0; i < colours.size(); ++i)
            map[c][size_t(i)] = uint16_t((c == 0   ? qRed(colours[i])
                                          : c == 1 ? qGreen(colours[i])
                                                   : qBlue(colours[i])) *
                                         257);
    }
    if (palette)
        TIFFSetField(tif, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    const auto sample = [&](int x, int y, int c) {
        const QRgb p = image.pixel(x, y);
        if (palette)
            return uchar(colours.indexOf(p));
        return uchar(c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p));
    };
    bool ok = true;
    if (layout == TiffLayout::PaletteTiles) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(16));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(16));
        std::vector<uchar> tile(16 * 16);
        for (int ty = 0; ty < h; ty += 16)
            for (int tx = 0; tx < w; tx += 16) {
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        tile[size_t(y * 16 + x)] = sample(tx + x, ty + y, 0);
                ok = ok && TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) >= 0;
            }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(8));
        const int spp = palette ? 1 : 3;
        std::vector<uchar> line(size_t(w * spp));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < spp; ++c)
                    line[size_t(x * spp + c)] = sample(x, y, c);
            ok = ok && TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) >= 0;
        }
    }
    TIFFClose(tif);
    QFile f(path);
    return ok && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TstPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A picture's size is read from its header: one past the bound is no picture, and is never
    // decoded (the 72-byte GIF of 48,896 by 16,448 pixels once took 86 seconds and 3.6 GB).
    void sizeBound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // empty: no picture
        QTest::newRow("GIF claiming 48,896 by 16,448") << gifClaiming(48896, 16448) << QSize();
        QTest::newRow("GIF one pixel wider than the bound") << gifClaiming(16385, 1) << QSize();
        QTest::newRow("GIF of more pixels than the bound") << gifClaiming(8192, 8193) << QSize();
        QTest::newRow("GIF as wide as the bound") << PictureBytes::gif(QSize(16384, 2), QRect(0, 0, 16384, 2),
                                                                       QByteArray(2 * 16384, 1), gifColours())
                                                  << QSize(16384, 2);
        QTest::newRow("GIF cut inside its header") << gifClaiming(3, 2).left(11) << QSize();
        QTest::newRow("BMP one pixel taller than the bound") << bmpClaiming(1, 16385) << QSize();
        QTest::newRow("icon") << iconClaiming(1, 2) << QSize(1, 1);
        // FreeImage decodes an icon at the size of its bitmap, not that of its directory.
        QTest::newRow("icon whose bitmap claims 20,000 by 20,000") << iconClaiming(20000, 40000) << QSize();
        QTest::newRow("icon whose bitmap lies past its end")
            << QByteArray::fromBase64("AAABAAEAEBAAAAAQAAAoARsAFgAAAF8oAAAAEAAA") << QSize();
        QTest::newRow("BMP claiming 20,000 by 20,000") << bmpClaiming(20000, 20000) << QSize();
        // A bitmap of a bit count without a layout, or of no size, once made the icon reader
        // write past its buffer.
        for (int bits : {0, 3, 33, 64, 255, 4096, 65535})
            QTest::addRow("icon of %d bits a pixel", bits) << iconClaiming(1, 2, bits) << QSize();
        QTest::newRow("icon of no width") << iconClaiming(0, 2) << QSize();
        QTest::newRow("icon of a negative width") << iconClaiming(-1, 2) << QSize();
        QTest::newRow("icon of a negative height") << iconClaiming(1, -2) << QSize();
        QTest::newRow("icon upside down") << iconClaiming(16, -32) << QSize();
        // The bound is on what is kept: a photograph larger than it is decoded row by row and
        // kept at the size any picture of its size is (a camera's 6,000 by 4,000 at 5,016 by
        // 3,344, not halved to 3,000 by 2,000), no side longer than any picture's.
        QTest::newRow("JPEG of 6,000 by 4,000") << jpegClaiming(6000, 4000) << QSize(5016, 3344);
        QTest::newRow("JPEG of 6,000 by 4,000 taken upright")
            << withOrientation(jpegClaiming(6000, 4000), 6) << QSize(3344, 5016);
        QTest::newRow("JPEG of 12,000 by 9,000") << jpegClaiming(12000, 9000) << QSize(4729, 3547);
        QTest::newRow("JPEG of 11,648 by 8,736") << jpegClaiming(11648, 8736) << QSize(4729, 3547);
        QTest::newRow("JPEG of 4,097 by 4,096") << jpegClaiming(4097, 4096) << QSize(4096, 4095);
        QTest::newRow("JPEG of 4,096 by 4,096") << jpegClaiming(4096, 4096) << QSize(4096, 4096);
        QTest::newRow("JPEG of 32,768 by 1,024") << jpegClaiming(32768, 1024) << QSize(16384, 512);
        QTest::newRow("JPEG wider than any") << jpegClaiming(65535, 8) << QSize();
        QTest::newRow("JPEG of 16,384 by 16,385") << jpegClaiming(16384, 16385) << QSize();
        // A progressive JPEG is held whole as its coefficients at full size, whatever the scale:
        // one of a few hundred bytes claiming a phone's 12,000 by 9,000 or 16,384 by 16,384 is no
        // picture (it once cost up to 2 GB), as a PNG of that size is not.
        QTest::newRow("progressive JPEG of 16,384 by 16,384") << progressiveClaiming(16384, 16384) << QSize();
        QTest::newRow("progressive JPEG of 12,000 by 9,000") << progressiveClaiming(12000, 9000) << QSize();
        QTest::newRow("progressive JPEG of 6,000 by 4,000")
            << progressiveClaiming(6000, 4000) << QSize(5016, 3344);
        QTest::newRow("progressive JPEG of 16 by 16") << progressiveClaiming(16, 16) << QSize(16, 16);
        // Each scan is a pass over every coefficient: a few bytes each.
        QTest::newRow("progressive JPEG of 64 scans")
            << progressiveClaiming(2000, 1000, 54) << QSize(2000, 1000);
        QTest::newRow("progressive JPEG of 65 scans") << progressiveClaiming(2000, 1000, 55) << QSize();
        // Some programs write a logical screen of 0 by 0: the frame gives the size.
        QTest::newRow("GIF of an empty screen")
            << PictureBytes::gif(QSize(0, 0), QRect(0, 0, 800, 600), QByteArray(800 * 600, 1), gifColours())
            << QSize(800, 600);
    }

    void sizeBound()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const QImage picture = PictureFromBytes(bytes);
        if (size.isEmpty())
            QVERIFY(picture.isNull());
        else
            QCOMPARE(picture.size(), size);
    }

    // What a header claims says why a picture is refused: its pixels, the memory decoding it would
    // take, or that it cannot be read at all; each against the bounds of its own format.
    void claimSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint64>("maxPixels"); // TooManyPixels
        QTest::addColumn<int>("maxSide");
        QTest::addColumn<qint64>("budget"); // TooCostly
        QTest::newRow("PNG within the bounds")
            << pngClaiming(64, 64) << int(PictureClaim::Fits) << QSize(64, 64) << qint64(0) << 0 << qint64(0);
        QTest::newRow("PNG of 20,000 by 20,000")
            << pngClaiming(20000, 20000) << int(PictureClaim::TooManyPixels) << QSize(20000, 20000)
            << MaxPicturePixels << MaxPictureSide << qint64(0);
        QTest::newRow("JPEG of 60,000 by 5,000")
            << jpegClaiming(60000, 5000) << int(PictureClaim::TooManyPixels) << QSize(60000, 5000)
            << MaxJpegPixels << MaxJpegSide << qint64(0);
        QTest::newRow("progressive JPEG of 12,000 by 9,000")
            << progressiveClaiming(12000, 9000) << int(PictureClaim::TooCostly) << QSize(12000, 9000)
            << qint64(0) << 0 << JpegReader::MaxCoefficientBytes;
        QTest::newRow("BMP of 8,000 by 8,000, read whole")
            << bmpClaiming(8000, 8000) << int(PictureClaim::TooCostly) << QSize(8000, 8000) << qint64(0) << 0
            << MaxWholeDecodeBytes;
        QTest::newRow("TIFF of 16,000 by 4,000 in fax code, read in one band")
            << PictureBytes::tiffWithStrip(122, 600, 2, 16000, 4000) + QByteArray(600, '\0')
            << int(PictureClaim::TooCostly) << QSize(16000, 4000) << qint64(0) << 0 << MaxWholeDecodeBytes;
        QTest::newRow("TIFF of 16 by 16 whose strip lies past its end")
            << PictureBytes::tiffWithStrip(4096, 32, 1, 16, 16) << int(PictureClaim::Unreadable)
            << QSize(16, 16) << qint64(0) << 0 << qint64(0);
        QTest::newRow("bytes of no picture")
            << QByteArray("no picture at all") << int(PictureClaim::NoPicture) << QSize() << qint64(0) << 0
            << qint64(0);
    }

    void claimSaysWhy()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, verdict);
        QFETCH(QSize, size);
        QFETCH(qint64, maxPixels);
        QFETCH(int, maxSide);
        QFETCH(qint64, budget);
        const PictureClaim claim = PictureClaimOf(bytes);
        QCOMPARE(int(claim.verdict), verdict);
        QCOMPARE(claim.size, size);
        if (verdict == PictureClaim::TooManyPixels) {
            QCOMPARE(claim.maxPixels, maxPixels);
            QCOMPARE(claim.maxSide, maxSide);
        }
        if (verdict == PictureClaim::TooCostly) {
            QCOMPARE(claim.budget, budget);
            QVERIFY2(claim.cost > budget, qPrintable(QString::number(claim.cost)));
        }
    }

    // A GIF's screen with a side of 0 takes the frame's side there, with the frame at its edge:
    // the frame is what is shown, and the picture costs what its frame does (the toolkit's reader
    // once made a screen as wide as the frame's place, 36 bytes costing 159 MB for one pixel).
    void gifScreenSides_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("0 wide, the frame far right")
            << gifOf(QSize(0, 1), QRect(6300, 0, 1, 1)) << QSize(1, 1);
        QTest::newRow("0 high, the frame far down")
            << gifOf(QSize(1, 0), QRect(0, 6300, 1, 1)) << QSize(1, 1);
        QTest::newRow("0 by 0, the frame far off")
            << gifOf(QSize(0, 0), QRect(3000, 3000, 1, 1)) << QSize(1, 1);
        QTest::newRow("0 wide and higher than the frame")
            << gifOf(QSize(0, 3), QRect(6300, 0, 1, 1)) << QSize(1, 3);
    }

    void gifScreenSides()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("screen.gif"));
        QVERIFY(writeBytes(path, bytes));
        const QImage picture = LoadImageFile(path);
        QCOMPARE(picture.size(), size);
        QCOMPARE(QColor(picture.pixel(0, 0)), QColor(Qt::white));
        QCOMPARE(PictureShownSize(path), size);
        QVERIFY(PictureCost(path) < 1024 * 1024);
    }

    // A JPEG or TIFF is turned as its EXIF orientation says (1 to 8) when it is read: a phone photo
    // taken upright is shown, printed and exported upright. The quadrants red, green / blue,
    // yellow of a picture of 64 by 32 as stored; expected: the colours seen at the top left, top
    // right, bottom left and bottom right.
    void orientation_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("corners");
        const QStringList corners{QString(),
                                  QStringLiteral("RGBY"),
                                  QStringLiteral("GRYB"),
                                  QStringLiteral("YBGR"),
                                  QStringLiteral("BYRG"),
                                  QStringLiteral("RBGY"),
                                  QStringLiteral("BRYG"),
                                  QStringLiteral("YGBR"),
                                  QStringLiteral("GYRB")};
        const QByteArray jpeg = encoded(quadrants(), "jpeg");
        for (int o = 1; o <= 8; ++o) {
            QTest::addRow("JPEG %d", o) << withOrientation(jpeg, o) << o << corners[o];
            QTest::addRow("JPEG %d, EXIF little-endian", o)
                << withOrientation(jpeg, o, false) << o << corners[o];
            QTest::addRow("TIFF %d, RGB lines", o)
                << tiffQuadrants(o, TiffLayout::RgbStrips) << o << corners[o];
            QTest::addRow("TIFF %d, palette in strips", o)
                << tiffQuadrants(o, TiffLayout::PaletteStrips) << o << corners[o];
            QTest::addRow("TIFF %d, palette in tiles", o)
                << tiffQuadrants(o, TiffLayout::PaletteTiles) << o << corners[o];
        }
        // A value outside the eight leaves the picture as stored.
        QTest::newRow("JPEG of orientation 9") << withOrientation(jpeg, 9) << 1 << corners[1];
        QTest::newRow("JPEG without EXIF") << jpeg << 1 << corners[1];
    }

    void orientation()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, orientation);
        QFETCH(QString, corners);
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo"));
        QVERIFY(writeBytes(path, bytes));
        const QImage picture = LoadImageFile(path);
        const QSize size = orientation >= 5 ? QSize(32, 64) : QSize(64, 32);
        QCOMPARE(picture.size(), size);
        QCOMPARE(PictureShownSize(path), size);
        const auto colour = [](QRgb p) {
            const auto on = [](int v) { return v > 128; };
            const int code = (on(qRed(p)) ? 4 : 0) | (on(qGreen(p)) ? 2 : 0) | (on(qBlue(p)) ? 1 : 0);
            return QStringLiteral("kBG?R?Y?").at(code);
        };
        const int w = size.width();
        const int h = size.height();
        QString seen;
        for (const QPoint at : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4),
                                QPoint(3 * w / 4, 3 * h / 4)})
            seen += colour(picture.pixel(at));
        QCOMPARE(seen, corners);
    }

    // Every format read gives the picture's colours, at every depth the format has.
    void formats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QColor>("colour");
        const QSize size(37, 21);
        const QColor see(40, 160, 90, 200);
        const QColor opaque(40, 160, 90);
        QTest::newRow("PNG 8 bits") << encoded(filled(size, QImage::Format_ARGB32, see), "png") << see;
        QTest::newRow("PNG 16 bits") << encoded(filled(size, QImage::Format_RGBA64, see), "png") << see;
        QTest::newRow("PNG 16 bits grey")
            << encoded(filled(size, QImage::Format_Grayscale16, QColor(90, 90, 90)), "png")
            << QColor(90, 90, 90);
        QTest::newRow("PNG 8 bits grey")
            << encoded(filled(size, QImage::Format_Grayscale8, QColor(90, 90, 90)), "png")
            << QColor(90, 90, 90);
        QTest::newRow("PNG of a palette")
            << encoded(filled(size, QImage::Format_RGB32, opaque).convertToFormat(QImage::Format_Indexed8),
                       "png")
            << opaque;
        QTest::newRow("TIFF 8 bits") << encoded(filled(size, QImage::Format_ARGB32, see), "tiff") << see;
        QTest::newRow("TIFF 8 bits, compressed")
            << encoded(filled(size, QImage::Format_RGB32, opaque), "tiff", 1) << opaque;
        QTest::newRow("TIFF 16 bits") << encoded(filled(size, QImage::Format_RGBA64, see), "tiff") << see;
        QTest::newRow("TIFF of floats")
            << encoded(filled(size, QImage::Format_RGBA32FPx4, see), "tiff", 1) << see;
        QTest::newRow("TIFF of a palette")
            << encoded(filled(size, QImage::Format_RGB32, opaque).convertToFormat(QImage::Format_Indexed8),
                       "tiff")
            << opaque;
        QTest::newRow("TIFF 16 bits grey")
            << encoded(filled(size, QImage::Format_Grayscale16, QColor(90, 90, 90)), "tiff")
            << QColor(90, 90, 90);
        QTest::newRow("WebP") << encoded(filled(size, QImage::Format_ARGB32, see), "webp", 100) << see;
        QTest::newRow("BMP") << encoded(filled(size, QImage::Format_RGB32, opaque), "bmp") << opaque;
        QTest::newRow("JPEG") << encoded(filled(size, QImage::Format_RGB32, opaque), "jpeg", 0) << opaque;
        QTest::newRow("icon") << encoded(filled(QSize(32, 32), QImage::Format_ARGB32, see), "ico") << see;
    }

    void formats()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QColor, colour);
        if (bytes.isEmpty())
            QSKIP("the toolkit cannot write this format here");
        const QImage picture = PictureFromBytes(bytes);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.format(), QImage::Format_ARGB32);
        const QColor got = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        const auto near = [](int a, int b) { return qAbs(a - b) <= 3; };
        QVERIFY2(
            near(got.red(), colour.red()) && near(got.green(), colour.green()) &&
                near(got.blue(), colour.blue()) && near(got.alpha(), colour.alpha()),
            qPrintable(got.name(QColor::HexArgb) + QLatin1String(" for ") + colour.name(QColor::HexArgb)));
    }

    // A picture larger than it is ever shown is kept at that size, of the same colours; decoding
    // it never holds it whole at its own size (the benchmark measures that).
    void largeShrunk_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        const QColor see(200, 30, 60, 128);
        QTest::newRow("PNG") << encoded(filled(QSize(8192, 2100), QImage::Format_ARGB32, see), "png")
                             << QSize(8089, 2073);
        QTest::newRow("PNG 16 bits") << encoded(filled(QSize(4200, 4200), QImage::Format_RGBA64, see), "png")
                                     << QSize(4096, 4096);
        QTest::newRow("TIFF of floats")
            << encoded(filled(QSize(6000, 3000), QImage::Format_RGBA32FPx4, see), "tiff", 1)
            << QSize(5792, 2896);
        QTest::newRow("BMP") << encoded(filled(QSize(4200, 4200), QImage::Format_ARGB32, see), "bmp")
                             << QSize(4096, 4096);
        // From the decoder's smallest scale that gives no less, shrunk smoothly.
        QTest::newRow("JPEG of a camera's size")
            << encoded(filled(QSize(6000, 4000), QImage::Format_RGB32, see), "jpeg") << QSize(5016, 3344);
    }

    void largeShrunk()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QVERIFY(!bytes.isEmpty());
        const QImage picture = PictureFromBytes(bytes);
        QCOMPARE(picture.size(), size);
        QVERIFY(qint64(picture.width()) * picture.height() <= MaxShownPixels);
        const QColor got = picture.pixelColor(size.width() / 2, size.height() / 2);
        const QColor want = QColor(200, 30, 60, picture.hasAlphaChannel() ? 128 : 255);
        QVERIFY2(qAbs(got.red() - want.red()) <= 3 && qAbs(got.green() - want.green()) <= 3 &&
                     qAbs(got.blue() - want.blue()) <= 3,
                 qPrintable(got.name(QColor::HexArgb)));
    }

    // A picture decoded for a place of its own (a picture in a card's text) has the pixels that
    // place takes on both sides, turned as it was taken, and no more: a large one is never held at
    // the size the bound keeps first.
    void decodedForItsPlace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("within");
        QTest::addColumn<QSize>("size");
        const QColor see(200, 30, 60);
        const QImage wide = filled(QSize(6000, 3000), QImage::Format_RGB32, see);
        QTest::newRow("PNG") << encoded(wide, "png") << QSize(300, 300) << QSize(600, 300);
        QTest::newRow("TIFF") << encoded(wide, "tiff", 1) << QSize(300, 300) << QSize(600, 300);
        QTest::newRow("BMP") << encoded(wide, "bmp") << QSize(300, 150) << QSize(300, 150);
        QTest::newRow("JPEG") << encoded(wide, "jpeg") << QSize(300, 300) << QSize(600, 300);
        // Stored lying, shown upright: the place is as it is shown.
        QTest::newRow("JPEG taken upright")
            << withOrientation(encoded(wide, "jpeg"), 6) << QSize(300, 300) << QSize(300, 600);
        QTest::newRow("a place larger than the picture")
            << encoded(filled(QSize(200, 100), QImage::Format_RGB32, see), "png") << QSize(800, 800)
            << QSize(200, 100);
        QTest::newRow("larger than the bound keeps")
            << encoded(wide, "png") << QSize(9000, 9000) << PictureShownSize(QSize(6000, 3000));
        QTest::newRow("no place given")
            << encoded(wide, "png") << QSize() << PictureShownSize(QSize(6000, 3000));
    }

    void decodedForItsPlace()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, within);
        QFETCH(QSize, size);
        const QImage picture = RasterFromBytes(bytes, within);
        QCOMPARE(picture.size(), size);
        const QColor got = picture.pixelColor(size.width() / 2, size.height() / 2);
        QVERIFY2(qAbs(got.red() - 200) <= 3 && qAbs(got.green() - 30) <= 3 && qAbs(got.blue() - 60) <= 3,
                 qPrintable(got.name()));
    }

    // The cost of a file is read from its header: what the export budgets before decoding. A
    // file whose picture cannot be decoded within the bounds costs nothing, for it is not decoded:
    // a TIFF whose strip has no bytes, or lies past the file's end, is no picture (one of 122 bytes
    // once took 160 MB to find that out). Nor is a file whose data cannot fill what it claims, even
    // at the most its compression packs into a byte: decoding it would take the time of the size
    // it claims, not of its data (a GIF of 36 bytes claiming 1,102 by 15,215 took seconds and
    // 168 MB, a TIFF of 143 bytes claiming 4,200 by 4,100 a second, that of 122 bytes in fax code
    // half a second). A real picture its compression packs that well, of one colour, still shows.
    void fileCost_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");    // empty: no picture
        QTest::addColumn<QColor>("colour"); // in the middle, where given
        QTest::newRow("JPEG of 12,000 by 9,000")
            << jpegClaiming(12000, 9000) << QSize(4729, 3547) << QColor();
        QTest::newRow("progressive JPEG of 4,000 by 3,000")
            << progressiveClaiming(4000, 3000) << QSize(4000, 3000) << QColor();
        QTest::newRow("progressive JPEG of 16,384 by 16,384")
            << progressiveClaiming(16384, 16384) << QSize() << QColor();
        QTest::newRow("icon of 33 bits a pixel") << iconClaiming(1, 2, 33) << QSize() << QColor();
        QTest::newRow("TIFF whose strip has no bytes") << tiffWithStrip(8, 0) << QSize() << QColor();
        QTest::newRow("TIFF whose strip lies past its end") << tiffWithStrip(122, 1) << QSize() << QColor();
        QTest::newRow("TIFF whose strip runs past its end") << tiffWithStrip(100, 23) << QSize() << QColor();
        QTest::newRow("TIFF whose strip holds less than the picture")
            << tiffWithStrip(100, 22) << QSize() << QColor();
        // Fax code takes at least a bit a row.
        QTest::newRow("TIFF of 10,000 by 4,000 in 22 bytes of fax code")
            << tiffWithStrip(100, 22, 2) << QSize() << QColor();
        QTest::newRow("TIFF of a blank page of 10,000 by 4,000 in fax code")
            << PictureBytes::blankFaxPage() << QSize(6476, 2590) << QColor(Qt::white);
        QTest::newRow("GIF of one pixel's data claiming 1,102 by 15,215")
            << gifClaiming(1102, 15215) << QSize() << QColor();
        // Data enough to fill what it claims, were it not damaged: its first code is none.
        QTest::newRow("GIF of 17,850 bytes of damaged data claiming 6,900 by 6,900")
            << PictureBytes::damagedGif(QSize(6900, 6900), 70) << QSize() << QColor();
        QTest::newRow("GIF of 2,000 by 1,000 of one colour")
            << PictureBytes::gif(QSize(2000, 1000), QRect(0, 0, 2000, 1000), QByteArray(2000 * 1000, 2),
                                 gifColours())
            << QSize(2000, 1000) << QColor(Qt::green);
        const auto deflated = [](const QByteArray &data) { return qCompress(data, 9).mid(4); };
        QTest::newRow("TIFF of three rows' data claiming 4,200 by 4,100")
            << PictureBytes::tiffClaiming(QSize(4200, 4100), 1, COMPRESSION_ADOBE_DEFLATE,
                                          deflated(QByteArray(3 * 525, '\0')))
            << QSize() << QColor();
        QTest::newRow("TIFF of 4,200 by 4,100 of one colour")
            << PictureBytes::tiffClaiming(QSize(4200, 4100), 1, COMPRESSION_ADOBE_DEFLATE,
                                          deflated(QByteArray(4100 * 525, '\0')))
            << QSize(4145, 4046) << QColor(Qt::black);
        QTest::newRow("TIFF of a few bytes of LZW claiming 4,200 by 4,100")
            << PictureBytes::tiffClaiming(QSize(4200, 4100), 8, COMPRESSION_LZW,
                                          QByteArray("\x80\x00\x20", 3))
            << QSize() << QColor();
        QTest::newRow("TIFF of a few bytes of PackBits claiming 4,200 by 4,100")
            << PictureBytes::tiffClaiming(QSize(4200, 4100), 8, COMPRESSION_PACKBITS,
                                          QByteArray("\x81\x00", 2))
            << QSize() << QColor();
        // Every sample of every pixel is decoded, whatever a picture shows of them: a few
        // kilobytes of zstd hold hundreds of megabytes of them.
        QTest::newRow("TIFF of 65,535 samples a pixel")
            << PictureBytes::tiffOfSamples(64, 65535) << QSize() << QColor();
        QTest::newRow("TIFF of grey and 4 samples more")
            << PictureBytes::tiffOfSamples(64, 5) << QSize(64, 64) << QColor(Qt::black);
        QTest::newRow("text") << QByteArray("no picture") << QSize() << QColor();
        QTest::newRow("no file") << QByteArray() << QSize() << QColor();
    }

    void fileCost()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(QColor, colour);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture"));
        QVERIFY(bytes.isNull() || writeBytes(path, bytes));
        QCOMPARE(PictureShownSize(path), size);
        if (size.isEmpty()) {
            QCOMPARE(PictureCost(path), 0);
            QVERIFY(LoadImageFile(path).isNull());
            return;
        }
        QVERIFY(PictureCost(path) >= qint64(size.width()) * size.height() * 4);
        QVERIFY(PictureCost(path) < 300 * 1024 * 1024);
        const QImage picture = LoadImageFile(path);
        QCOMPARE(picture.size(), size);
        if (colour.isValid())
            QCOMPARE(QColor(picture.pixel(size.width() / 2, size.height() / 2)), colour);
    }

    // A GIF's frame lies on its logical screen, which shows its background colour around it (none
    // when the frame has a transparent colour), at the size kept: a screen of millions of pixels
    // around a frame of one costs no more than the picture kept (the toolkit's reader took a
    // screen that large for the frame, stretched to it, in 0.7 s and 270 MB).
    void gifOnScreen_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("inFrame");
        QTest::addColumn<QPoint>("onScreen");
        QTest::addColumn<QColor>("screen");
        const QColor blue(Qt::blue);
        QTest::newRow("a frame inside the screen")
            << PictureBytes::gif(QSize(8, 8), QRect(4, 4, 2, 2), QByteArray(4, 1), gifColours())
            << QSize(8, 8) << QPoint(5, 5) << QPoint(3, 3) << blue;
        QTest::newRow("a frame with a transparent colour")
            << PictureBytes::gif(QSize(8, 8), QRect(4, 4, 2, 2), QByteArray(4, 1), gifColours(), true)
            << QSize(8, 8) << QPoint(4, 4) << QPoint(0, 0) << QColor(0, 0, 0, 0);
        QTest::newRow("a frame partly off the screen")
            << PictureBytes::gif(QSize(4, 4), QRect(2, 2, 4, 4), QByteArray(16, 1), gifColours())
            << QSize(4, 4) << QPoint(3, 3) << QPoint(1, 1) << blue;
        QTest::newRow("a screen of 6,900 by 6,900 around one pixel")
            << PictureBytes::gif(QSize(6900, 6900), QRect(0, 0, 1, 1), QByteArray(1, 1), gifColours())
            << QSize(4096, 4096) << QPoint(0, 0) << QPoint(2000, 2000) << blue;
    }

    void gifOnScreen()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(QPoint, inFrame);
        QFETCH(QPoint, onScreen);
        QFETCH(QColor, screen);
        const QImage picture = PictureFromBytes(bytes);
        QCOMPARE(picture.size(), size);
        QCOMPARE(QColor(picture.pixel(inFrame)), QColor(Qt::red));
        const QColor seen = picture.pixelColor(onScreen);
        QCOMPARE(seen.alpha(), screen.alpha());
        if (screen.alpha() > 0)
            QCOMPARE(seen, screen);
        QCOMPARE(int(PictureClaimOf(bytes).verdict), int(PictureClaim::Fits));
    }

    // A file's first bytes tell a GIF's size and cost without its whole data: what they hold is
    // walked, damage there is found, and data that runs on past them waits for the picture's
    // reading, which walks it all.
    void gifPlannedFromItsFirstBytes()
    {
        constexpr qsizetype first = 256 * 1024;
        QByteArray indexes(1200 * 1000, '\0');
        quint32 seed = 1;
        for (char &index : indexes) {
            seed = seed * 1103515245 + 12345;
            index = char((seed >> 16) & 3);
        }
        const QByteArray noisy =
            PictureBytes::gif(QSize(1200, 1000), QRect(0, 0, 1200, 1000), indexes, gifColours());
        const QByteArray damaged = PictureBytes::damagedGif(QSize(6900, 6900), 1100);
        QVERIFY(noisy.size() > first && damaged.size() > first);
        const QByteArray noisyStart = noisy.left(first);
        const QByteArray damagedStart = damaged.left(first);
        QVERIFY(GifReader::dataFills(noisy, GifReader::header(noisy)));
        QVERIFY(GifReader::dataFills(noisyStart, GifReader::header(noisyStart), true));
        QVERIFY(!GifReader::dataFills(noisyStart, GifReader::header(noisyStart)));
        QVERIFY(!GifReader::dataFills(damagedStart, GifReader::header(damagedStart), true));
    }

    // A JPEG read in one scan whose data ends early gives the rows its data makes, then stands for
    // the rest at once with the grey libjpeg makes of no data: they are never decoded one by one
    // (a file of 245 bytes claiming 24,000 by 5,296 pixels took 0.3 s, and seconds in the fuzzer).
    void jpegDataEnds_data()
    {
        QTest::addColumn<int>("dataBytes"); // of its scan; 0 for all
        QTest::newRow("whole") << 0;
        QTest::newRow("ends after 20 bytes") << 20;
    }

    void jpegDataEnds()
    {
        QFETCH(int, dataBytes);
        const QSize size(64, 512);
        QByteArray jpeg = encoded(filled(size, QImage::Format_RGB32, Qt::red), "jpeg");
        const qsizetype scan = jpeg.indexOf("\xFF\xDA");
        QVERIFY(scan > 0);
        if (dataBytes > 0)
            jpeg.truncate(scan + 2 + (uchar(jpeg.at(scan + 2)) << 8 | uchar(jpeg.at(scan + 3))) + dataBytes);
        int rows = 0;
        std::optional<quint32> rest;
        QVERIFY(JpegReader::readRows(
            jpeg, 8, [&rows](const quint32 *) { ++rows; }, [&rest](quint32 pixel) { rest = pixel; }));
        if (dataBytes == 0) {
            QCOMPARE(rows, size.height());
            QVERIFY(!rest);
            return;
        }
        QVERIFY2(rows < size.height() / 4, qPrintable(QString::number(rows)));
        QVERIFY(rest);
        QCOMPARE(*rest, qRgb(128, 128, 128));
        const QImage picture = PictureFromBytes(jpeg);
        QCOMPARE(picture.size(), size);
        QCOMPARE(picture.pixel(10, size.height() - 1), qRgb(128, 128, 128));
    }

    // Rows of one colour are kept as the pixels of each row would be: whole kept rows filled at
    // once, a kept row they share with other rows averaged with them.
    void shrinkerRowsOfOneColour()
    {
        const QRgb a = qRgb(200, 100, 0);
        const QRgb b = qRgb(0, 100, 200);
        const auto row = [](std::initializer_list<QRgb> pixels) { return std::vector<quint32>(pixels); };
        {
            RowShrinker shrinker(QSize(4, 6), QSize(2, 3), false);
            for (int k = 0; k < 2; ++k)
                shrinker.add(row({a, a, a, a}).data());
            shrinker.add(row({a, b, a, b}).data());
            shrinker.fillRest(b);
            const QImage kept = shrinker.take();
            QCOMPARE(kept.pixel(0, 0), a);
            QCOMPARE(kept.pixel(1, 1), qRgb(50, 100, 150));
            QCOMPARE(kept.pixel(0, 2), b);
        }
        {
            // Through the rows of one colour that add() finds, with alpha.
            RowShrinker shrinker(QSize(2, 4), QSize(1, 2), false);
            shrinker.add(row({qRgba(255, 0, 0, 255), qRgba(255, 0, 0, 255)}).data());
            shrinker.add(row({qRgba(255, 0, 0, 255), qRgba(255, 0, 0, 255)}).data());
            shrinker.add(row({qRgba(255, 0, 0, 255), qRgba(255, 0, 0, 255)}).data());
            shrinker.addUniform(qRgba(0, 0, 255, 0), 5);
            const QImage kept = shrinker.take();
            QCOMPARE(kept.pixel(0, 0), qRgba(255, 0, 0, 255));
            QCOMPARE(kept.pixel(0, 1), qRgba(255, 0, 0, 128));
        }
        {
            RowShrinker same(QSize(3, 3), QSize(3, 3), false);
            same.add(row({a, b, a}).data());
            same.fillRest(b);
            const QImage kept = same.take();
            QCOMPARE(kept.pixel(1, 0), b);
            QCOMPARE(kept.pixel(0, 1), b);
            QCOMPARE(kept.pixel(2, 2), b);
        }
    }
};

QTEST_GUILESS_MAIN(TstPicture)
#include "tst_picture.moc"
