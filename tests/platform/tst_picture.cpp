#include "platform/picture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A GIF of one frame whose screen and frame claim width by height pixels, with the data of a
// single pixel: a reader that believes the header decodes the whole claimed size.
QByteArray gifClaiming(int width, int height)
{
    QByteArray gif("GIF89a");
    const auto word = [&](int v) {
        gif += char(v & 0xFF);
        gif += char((v >> 8) & 0xFF);
    };
    word(width);
    word(height);
    gif += QByteArray("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 9); // two colours
    gif += QByteArray("\x2C\x00\x00\x00\x00", 5);                 // the frame at 0, 0
    word(width);
    word(height);
    gif += QByteArray("\x00\x02\x02\x4C\x01\x00\x3B", 7); // clear, one pixel, end
    return gif;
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
    QByteArray jpeg = encoded(filled(QSize(16, 16), QImage::Format_RGB32, Qt::red), "jpeg");
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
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
        QTest::newRow("GIF as wide as the bound") << gifClaiming(16384, 2) << QSize(16384, 2);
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
        // The bound is on what is decoded: a photograph larger than it is decoded at a quarter of
        // its size by the JPEG's own scaling, at an eighth at the most.
        QTest::newRow("JPEG of 12,000 by 9,000") << jpegClaiming(12000, 9000) << QSize(3000, 2250);
        QTest::newRow("JPEG of 11,648 by 8,736") << jpegClaiming(11648, 8736) << QSize(2912, 2184);
        QTest::newRow("JPEG of 4,097 by 4,096") << jpegClaiming(4097, 4096) << QSize(2048, 2048);
        QTest::newRow("JPEG of 4,096 by 4,096") << jpegClaiming(4096, 4096) << QSize(4096, 4096);
        QTest::newRow("JPEG of 32,768 by 1,024") << jpegClaiming(32768, 1024) << QSize(16384, 512);
        QTest::newRow("JPEG wider than any") << jpegClaiming(65535, 8) << QSize();
        QTest::newRow("JPEG of 16,384 by 16,385") << jpegClaiming(16384, 16385) << QSize();
        // Some programs write a logical screen of 0 by 0: the frame gives the size.
        QTest::newRow("GIF of an empty screen") << [] {
            QByteArray gif = gifClaiming(800, 600);
            gif[6] = gif[7] = gif[8] = gif[9] = 0;
            return gif;
        }() << QSize(800, 600);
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

    // The cost of a file is read from its header: what the export budgets before decoding.
    void fileCost()
    {
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("big.jpg"));
        const QString broken = dir.filePath(QStringLiteral("broken.ico"));
        const QString text = dir.filePath(QStringLiteral("text.png"));
        for (const auto &[path, bytes] :
             {std::pair{big, jpegClaiming(12000, 9000)}, std::pair{broken, iconClaiming(1, 2, 33)},
              std::pair{text, QByteArray("no picture")}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        }
        QCOMPARE(PictureShownSize(big), QSize(3000, 2250));
        QVERIFY(PictureCost(big) >= 3000 * 2250 * 4);
        QVERIFY(PictureCost(big) < 64 * 1024 * 1024);
        QCOMPARE(PictureCost(broken), 0);
        QCOMPARE(PictureCost(text), 0);
        QCOMPARE(PictureCost(dir.filePath(QStringLiteral("missing.png"))), 0);
    }
};

QTEST_GUILESS_MAIN(TstPicture)
#include "tst_picture.moc"
