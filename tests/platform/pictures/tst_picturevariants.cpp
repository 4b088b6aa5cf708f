// GIFs and TIFFs of the kinds their writers make, read whole as other readers (giflib, libtiff) read
// them: codes that readers take past an LZW table, and TIFF samples of every width, kind, colour
// model and arrangement.
#include "platform/pictures/picture.h"

#include <QFile>
#include <QFloat16>
#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

#include <cstring>
#include <vector>

namespace {

// A GIF of width by 1 pixels, of a table of eight colours (black, white, red, green, ...), whose
// data is the LZW codes given, of four bits each (the table never grows past 16 codes here): 8 is
// the clear code and 9 the end.
QByteArray gifOfCodes(int width, const QList<int> &codes)
{
    QByteArray gif("GIF89a");
    const auto word = [&](int v) {
        gif += char(v & 0xFF);
        gif += char((v >> 8) & 0xFF);
    };
    word(width);
    word(1);
    gif += QByteArray("\x82\x00\x00", 3);
    gif += QByteArray::fromHex("000000ffffffff000000ff000000ffffff0000ffffff00ff");
    gif += '\x2C';
    word(0);
    word(0);
    word(width);
    word(1);
    gif += QByteArray("\x00\x03", 2); // no table of its own; codes of 3 bits and more
    QByteArray data;
    for (qsizetype i = 0; i < codes.size(); i += 2)
        data += char(codes[i] | (i + 1 < codes.size() ? codes[i + 1] << 4 : 0));
    gif += char(data.size()) + data + '\0' + ';';
    return gif;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// How a TIFF of the test lays out its samples.
struct TiffKind
{
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t bits = 8;
    bool alpha = false; // of 200
    bool planes = false;
    bool tiles = false; // of 48 by 16: the second in each row reaches past the picture
    bool big = false;   // a BigTIFF
    uint16_t compression = COMPRESSION_NONE;
};

// The four colours of the quadrants of the TIFFs written here, as a model of that photometric
// shows them: red, green, blue and yellow, or four greys.
QList<QColor> quadrantColours(uint16_t photometric)
{
    if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)
        return {QColor(30, 30, 30), QColor(90, 90, 90), QColor(150, 150, 150), QColor(210, 210, 210)};
    return {Qt::red, Qt::green, Qt::blue, Qt::yellow};
}

// A sample of value (0 to 255) in the TIFF's kind of sample.
void putSample(uchar *at, const TiffKind &kind, int value)
{
    const double unit = value / 255.0;
    if (kind.format == SAMPLEFORMAT_IEEEFP && kind.bits == 16) {
        const qfloat16 v(unit);
        memcpy(at, &v, 2);
    } else if (kind.format == SAMPLEFORMAT_IEEEFP && kind.bits == 32) {
        const float v = float(unit);
        memcpy(at, &v, 4);
    } else if (kind.format == SAMPLEFORMAT_IEEEFP) {
        memcpy(at, &unit, 8);
    } else if (kind.bits == 8) {
        *at = uchar(value);
    } else if (kind.bits == 16) {
        const auto v = quint16(value * 257);
        memcpy(at, &v, 2);
    } else {
        const auto v = quint32(value) * 16843009u;
        memcpy(at, &v, 4);
    }
}

// The quadrants of 64 by 32 pixels as a TIFF of that kind, rows of 7 to a strip.
QByteArray tiffOfKind(const TiffKind &kind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kind.tif"));
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), kind.big ? "w8" : "w");
    if (!tif)
        return QByteArray();
    const int w = 64;
    const int h = 32;
    const int colourSamples = kind.photometric == PHOTOMETRIC_RGB         ? 3
                              : kind.photometric == PHOTOMETRIC_SEPARATED ? 4
                                                                          : 1;
    const int spp = colourSamples + (kind.alpha ? 1 : 0);
    const int sampleBytes = kind.bits / 8;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, kind.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, kind.format);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, kind.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, kind.planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, kind.compression);
    if (kind.alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    const QList<QColor> colours = quadrantColours(kind.photometric);
    // Sample c of the pixel at x, y, 0 to 255.
    const auto value = [&](int x, int y, int c) {
        const QColor colour = colours[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
        if (c == colourSamples)
            return 200;
        switch (kind.photometric) {
        case PHOTOMETRIC_MINISBLACK:
            return colour.red();
        case PHOTOMETRIC_MINISWHITE:
            return 255 - colour.red();
        case PHOTOMETRIC_SEPARATED: // no black: the rest of each colour
            return c == 3 ? 0 : 255 - (c == 0 ? colour.red() : c == 1 ? colour.green() : colour.blue());
        default:
            return c == 0 ? colour.red() : c == 1 ? colour.green() : colour.blue();
        }
    };
    const int planes = kind.planes ? spp : 1;
    const int perPixel = kind.planes ? 1 : spp;
    // Rows from x, y of width by height pixels of one plane (all of them when not in planes).
    const auto block = [&](int plane, int x0, int y0, int width, int height) {
        std::vector<uchar> bytes(size_t(width * height * perPixel * sampleBytes), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int s = 0; s < perPixel; ++s) {
                    if (x0 + x >= w || y0 + y >= h)
                        continue;
                    const int c = kind.planes ? plane : s;
                    putSample(bytes.data() + ((y * width + x) * perPixel + s) * sampleBytes, kind,
                              value(x0 + x, y0 + y, c));
                }
        return bytes;
    };
    bool ok = true;
    if (kind.tiles) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(48));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(16));
        for (int p = 0; p < planes; ++p)
            for (int ty = 0; ty < h; ty += 16)
                for (int tx = 0; tx < w; tx += 48) {
                    std::vector<uchar> tile = block(p, tx, ty, 48, 16);
                    ok = ok &&
                         TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(p)) >= 0;
                }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(7));
        for (int p = 0; p < planes; ++p)
            for (int y = 0; y < h; ++y) {
                std::vector<uchar> line = block(p, 0, y, w, 1);
                ok = ok && TIFFWriteScanline(tif, line.data(), uint32_t(y), uint16_t(p)) >= 0;
            }
    }
    TIFFClose(tif);
    QFile f(path);
    return ok && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstPictureVariants : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An LZW code may stand for a string the table does not hold yet: the one being made (the
    // code before and its first pixel again). Readers take a code past it the same way, and a
    // code made of such a one stands for what that one stands for once made, when it is read:
    // giflib and the toolkit read these frames whole, and so does the program. What no reader
    // can make (a code past the table right after a clear, a code made of itself) is damage.
    void gifCodesReadersTake_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        // 1; 12, past the table (10): 1 and a pixel more; 0; 2; 11, made of 12 before it was made
        // and standing, once it is, for 12's 0 and a pixel more.
        QTest::newRow("a code made of one past the table") << gifOfCodes(8, {8, 1, 12, 0, 2, 11, 9}) << true;
        QTest::newRow("a code past the table, then one made of it")
            << gifOfCodes(4, {8, 1, 13, 1, 9}) << true;
        QTest::newRow("a code past the table right after a clear") << gifOfCodes(2, {8, 12, 9}) << false;
        // 11, past the table (10); 0 makes 11 of itself; 11 then never ends.
        QTest::newRow("a code made of itself") << gifOfCodes(6, {8, 1, 11, 0, 11, 9}) << false;
    }

    void gifCodesReadersTake()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        const QSize size(bytes.at(6), 1);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("codes.gif"));
        QVERIFY(writeBytes(path, bytes));
        const QImage picture = LoadImageFile(path);
        QCOMPARE(picture.isNull(), !read);
        if (read)
            QCOMPARE(picture.size(), size);
        QCOMPARE(PictureShownSize(path).isEmpty(), !read);
        QCOMPARE(PictureClaimOf(bytes).verdict, read ? PictureClaim::Fits : PictureClaim::Unreadable);
    }

    // TIFFs of whole-byte samples of every kind libtiff reads, in strips or tiles, their channels
    // side by side or each in a plane of its own, and BigTIFFs, show their quadrants where they
    // are, in their colours.
    void tiffKinds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::addColumn<int>("alpha");
        const auto row = [](const char *name, const TiffKind &kind) {
            QTest::newRow(name) << tiffOfKind(kind) << quadrantColours(kind.photometric)
                                << (kind.alpha ? 200 : 255);
        };
        constexpr uint16_t grey = PHOTOMETRIC_MINISBLACK;
        constexpr uint16_t real = SAMPLEFORMAT_IEEEFP;
        row("RGB of 8 bits", {});
        row("BigTIFF, RGB of 8 bits", {.big = true});
        row("BigTIFF, RGB of 8 bits, compressed", {.big = true, .compression = COMPRESSION_LZW});
        row("RGB of floats in tiles", {.format = real, .bits = 32, .tiles = true});
        row("RGB and alpha of floats in tiles, each in its plane",
            {.format = real, .bits = 32, .alpha = true, .planes = true, .tiles = true});
        row("RGB of 16 bits in tiles, each in its plane", {.bits = 16, .planes = true, .tiles = true});
        row("grey and alpha of floats, each in its plane, compressed",
            {.photometric = grey,
             .format = real,
             .bits = 32,
             .alpha = true,
             .planes = true,
             .compression = COMPRESSION_ADOBE_DEFLATE});
        row("grey of 32-bit integers", {.photometric = grey, .bits = 32, .compression = COMPRESSION_LZW});
        row("grey of half floats", {.photometric = grey, .format = real, .bits = 16});
        row("grey of double floats", {.photometric = grey, .format = real, .bits = 64});
        row("white-is-zero grey of 16 bits in tiles",
            {.photometric = PHOTOMETRIC_MINISWHITE, .bits = 16, .tiles = true});
        row("CMYK of 8 bits", {.photometric = PHOTOMETRIC_SEPARATED});
        row("CMYK and alpha of 16 bits", {.photometric = PHOTOMETRIC_SEPARATED, .bits = 16, .alpha = true});
    }

    void tiffKinds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QColor>, colours);
        QFETCH(int, alpha);
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kind.tif"));
        QVERIFY(writeBytes(path, bytes));
        QCOMPARE(PictureClaimOf(bytes).verdict, PictureClaim::Fits);
        QCOMPARE(PictureShownSize(path), QSize(64, 32));
        const QImage picture = LoadImageFile(path);
        QCOMPARE(picture.size(), QSize(64, 32));
        const QList<QPoint> centres{{16, 8}, {48, 8}, {16, 24}, {48, 24}};
        for (int q = 0; q < 4; ++q) {
            const QColor got = picture.pixelColor(centres[q]);
            const QColor &want = colours[q];
            const auto near = [](int a, int b) { return qAbs(a - b) <= 2; };
            QVERIFY2(near(got.red(), want.red()) && near(got.green(), want.green()) &&
                         near(got.blue(), want.blue()) && near(got.alpha(), alpha),
                     qPrintable(QStringLiteral("quadrant %1: %2").arg(q).arg(got.name(QColor::HexArgb))));
        }
    }
};

QTEST_GUILESS_MAIN(TstPictureVariants)
#include "tst_picturevariants.moc"
