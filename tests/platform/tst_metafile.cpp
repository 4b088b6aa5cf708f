// Windows metafiles read as pictures: the size they are drawn at, what they show, and what is
// refused. The metafiles are built here, record by record.
#include "platform/metafile.h"
#include "platform/picture.h"

#include <QMimeData>
#include <QTest>

namespace {

void put16(QByteArray &out, int v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(QByteArray &out, qint64 v)
{
    put16(out, int(v & 0xFFFF));
    put16(out, int((v >> 16) & 0xFFFF));
}

// --- WMF: records of 16-bit words, parameters in reverse order -----------------------------------

QByteArray wmfRecord(int function, const QList<int> &words)
{
    QByteArray r;
    put32(r, 3 + words.size());
    put16(r, function);
    for (int w : words)
        put16(r, w);
    return r;
}

QByteArray wmfSolidBrush(quint32 colorRef)
{
    return wmfRecord(0x02FC, {0, int(colorRef & 0xFFFF), int(colorRef >> 16), 0});
}

QByteArray wmfSelect(int object)
{
    return wmfRecord(0x012D, {object});
}

QByteArray wmfRectangle(int left, int top, int right, int bottom)
{
    return wmfRecord(0x041B, {bottom, right, top, left});
}

// A drawing of width by height units: red, its right half blue and the bottom quarter of its left
// half green, with no outline.
QByteArray wmfColours(int width, int height)
{
    return wmfRecord(0x020B, {0, 0}) + wmfRecord(0x020C, {height, width}) + wmfSolidBrush(0x0000FF) +
           wmfRecord(0x02FA, {5, 0, 0, 0, 0}) + wmfSelect(0) + wmfSelect(1) +
           wmfRectangle(0, 0, width, height) + wmfSolidBrush(0xFF0000) + wmfSelect(2) +
           wmfRectangle(width / 2, 0, width, height) + wmfSolidBrush(0x00FF00) + wmfSelect(3) +
           wmfRectangle(0, height * 3 / 4, width / 2, height);
}

QByteArray standardWmf(const QByteArray &records)
{
    const QByteArray body = records + wmfRecord(0, {});
    QByteArray header;
    put16(header, 1);
    put16(header, 9);
    put16(header, 0x0300);
    put32(header, (18 + body.size()) / 2);
    put16(header, 8); // objects
    put32(header, 16);
    put16(header, 0);
    return header + body;
}

// A metafile whose placeable header gives width by height units, unitsPerInch to the inch.
QByteArray placeableWmf(int width, int height, int unitsPerInch, const QByteArray &records)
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

QByteArray emfRecord(quint32 type, const QList<qint64> &values)
{
    QByteArray r;
    put32(r, type);
    put32(r, 8 + 4 * values.size());
    for (qint64 v : values)
        put32(r, v);
    return r;
}

// The drawing of wmfColours() in width by height pixels from (left, top).
QByteArray emfColours(int width, int height, int left = 0, int top = 0)
{
    const qint64 nullPen = 0x80000008;
    return emfRecord(39, {1, 0, 0x0000FF, 0}) + emfRecord(37, {1}) + emfRecord(37, {nullPen}) +
           emfRecord(43, {left, top, left + width, top + height}) + emfRecord(39, {2, 0, 0xFF0000, 0}) +
           emfRecord(37, {2}) + emfRecord(43, {left + width / 2, top, left + width, top + height}) +
           emfRecord(39, {3, 0, 0x00FF00, 0}) + emfRecord(37, {3}) +
           emfRecord(43, {left, top + height * 3 / 4, left + width / 2, top + height});
}

// "Hello" in Arial of 16 pixels at (x, y): a font made and chosen, then ExtTextOutW.
QByteArray emfText(int x, int y)
{
    QByteArray font = emfRecord(82, {1, -16, 0, 0, 0, 400, 0, 0}) + QByteArray::fromHex("41007200690061006c00") +
                      QByteArray(54, '\0');
    font.replace(4, 4, QByteArray(4, '\0'));
    const qint64 fontSize = font.size();
    for (int i = 0; i < 4; ++i)
        font[4 + i] = char((fontSize >> (8 * i)) & 0xFF);
    const QByteArray hello = QByteArray::fromHex("480065006c006c006f000000");
    QByteArray text;
    put32(text, 84);
    put32(text, 8 + 68 + hello.size() + 5 * 4);
    for (qint64 v : {0, 0, 200, 100, 1, 0, 0})
        put32(text, v);
    for (qint64 v : {qint64(x), qint64(y), qint64(5), qint64(76), qint64(0), qint64(0), qint64(0), qint64(0), qint64(0)})
        put32(text, v);
    put32(text, 76 + hello.size());
    text += hello;
    for (int i = 0; i < 5; ++i)
        put32(text, 10);
    return font + emfRecord(37, {1}) + text;
}

// The drawing of wmfColours() as a bitmap of 4 by 4 pixels, stretched over width by height.
QByteArray emfBitmap(int width, int height)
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
QByteArray emfComment(qint64 bytes)
{
    QByteArray r;
    put32(r, 70);
    put32(r, bytes);
    put32(r, bytes - 12);
    return r + QByteArray(bytes - 12, '\0');
}

// An enhanced metafile whose bounds are the rectangle given, 96 pixels an inch.
QByteArray emf(const QRect &bounds, const QByteArray &records, bool withEnd = true)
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
    put32(header, 0); // the number of records, which the readers find for themselves
    put16(header, 3), put16(header, 0);
    put32(header, 0), put32(header, 0), put32(header, 0);
    put32(header, 1920), put32(header, 1080), put32(header, 508), put32(header, 286);
    return header + body;
}

QColor colourAt(const QImage &picture, double x, double y)
{
    return picture.pixelColor(int(x * (picture.width() - 1)), int(y * (picture.height() - 1)));
}

} // namespace

class TstMetafile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A metafile is drawn at its own size, 96 pixels an inch.
    void drawn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // empty: that of the reader's choice, twice as wide as high
        QTest::newRow("placeable WMF") << placeableWmf(200, 100, 96, wmfColours(200, 100)) << QSize(200, 100);
        QTest::newRow("placeable WMF of 1,440 units an inch")
            << placeableWmf(2880, 1440, 1440, wmfColours(2880, 1440)) << QSize(192, 96);
        QTest::newRow("standard WMF") << standardWmf(wmfColours(200, 100)) << QSize();
        QTest::newRow("EMF") << emf(QRect(0, 0, 200, 100), emfColours(200, 100)) << QSize(200, 100);
        QTest::newRow("EMF of a bitmap")
            << emf(QRect(0, 0, 200, 100), emfBitmap(200, 100)) << QSize(200, 100);
        QTest::newRow("EMF with a text") << emf(QRect(0, 0, 200, 100), emfColours(200, 100) + emfText(105, 5))
                                         << QSize(200, 100);
        QTest::newRow("EMF away from the origin")
            << emf(QRect(1000, 500, 60, 30), emfColours(60, 30, 1000, 500)) << QSize(60, 30);
    }

    void drawn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const QImage picture = PictureFromBytes(bytes);
        QVERIFY(!picture.isNull());
        if (size.isEmpty())
            QVERIFY(qAbs(picture.width() - 2 * picture.height()) <= 2);
        else
            QCOMPARE(picture.size(), size);
        QCOMPARE(colourAt(picture, 0.25, 0.5), QColor(Qt::red));
        QCOMPARE(colourAt(picture, 0.75, 0.5), QColor(Qt::blue));
        QCOMPARE(colourAt(picture, 0.25, 0.9), QColor(Qt::green));
        QCOMPARE(colourAt(picture, 0.75, 0.9), QColor(Qt::blue));
    }

    // A drawing claiming more than the picture bound is drawn smaller, whole.
    void bounded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("shape"); // width by height
        QTest::newRow("WMF of 30,000 by 30,000 pixels")
            << placeableWmf(30000, 30000, 96, wmfColours(30000, 30000)) << 1.0;
        QTest::newRow("WMF of 30,000 inches a side")
            << placeableWmf(30000, 15000, 1, wmfColours(30000, 15000)) << 2.0;
        QTest::newRow("EMF of 100,000 by 50,000 pixels")
            << emf(QRect(0, 0, 100000, 50000), emfColours(100000, 50000)) << 2.0;
    }

    void bounded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(double, shape);
        const QImage picture = PictureFromBytes(bytes);
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() <= MaxPictureSide && picture.height() <= MaxPictureSide);
        QVERIFY(qint64(picture.width()) * picture.height() <= MetafileReader::MaxPixels);
        QVERIFY(picture.width() > MaxPictureSide / 8); // not shrunk past need
        QVERIFY(qAbs(picture.width() - shape * picture.height()) <= 2);
        QCOMPARE(colourAt(picture, 0.25, 0.5), QColor(Qt::red));
        QCOMPARE(colourAt(picture, 0.75, 0.5), QColor(Qt::blue));
        QCOMPARE(colourAt(picture, 0.25, 0.9), QColor(Qt::green));
    }

    // A damaged metafile, one of no size, one past the bounds of its reader and one that takes too
    // long to draw are no picture.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray wmf = placeableWmf(200, 100, 96, wmfColours(200, 100));
        const QByteArray colours = emfColours(200, 100);
        const QByteArray good = emf(QRect(0, 0, 200, 100), colours);
        QTest::newRow("WMF cut inside a record") << wmf.left(100);
        QTest::newRow("WMF of its header alone") << wmf.left(40);
        QTest::newRow("WMF whose record is shorter than its own head") << placeableWmf(
            200, 100, 96, wmfColours(200, 100) + wmfRecord(0x0102, {2}).replace(0, 1, "\x01"));
        QTest::newRow("EMF cut inside a record") << good.left(good.size() - 30);
        QTest::newRow("EMF without its end record") << emf(QRect(0, 0, 200, 100), colours, false);
        QTest::newRow("EMF whose record runs past its end")
            << emf(QRect(0, 0, 200, 100), emfRecord(43, {0, 0, 200, 100}).replace(4, 1, "\x40"));
        QTest::newRow("EMF whose header is short") << QByteArray(good).replace(4, 1, "\x50");
        QTest::newRow("EMF of no size") << emf(QRect(0, 0, 0, 100), colours);
        QTest::newRow("EMF larger than a metafile may be")
            << emf(QRect(0, 0, 200, 100), colours + emfComment(MetafileReader::MaxEmfBytes));
        QTest::newRow("EMF of more records than a metafile may have") << emf(
            QRect(0, 0, 200, 100), colours + emfRecord(18, {1}).repeated(MetafileReader::MaxEmfRecords));
        // Without the time bound each takes minutes.
        QTest::newRow("WMF of 20,000 fills of 8,000 by 8,000 pixels") << placeableWmf(
            8000, 8000, 96,
            wmfSolidBrush(0xFF) + wmfSelect(0) + wmfRectangle(0, 0, 8000, 8000).repeated(20000));
        // Its text record makes the library read through a null pointer: the reader's crash is
        // no picture, and the program goes on.
        QTest::newRow("WMF whose text record crashes its reader") << QByteArray::fromHex(
            "d7cdc69a006d65730000c8006400600000000000dd57010009000003420000000800000400000000"
            "050000000b0200000000050000000c026400c80010000000fb02ecff000000000000900100000000"
            "00000000417269616c000000040000002d010000050000000902ff000000090000002105050048656c6c6f00"
            "0a000a0005000000576f726c6400030000000000");
        QTest::newRow("EMF of 20,000 fills of 4,000 by 4,000 pixels")
            << emf(QRect(0, 0, 4000, 4000), emfRecord(39, {1, 0, 0xFF, 0}) + emfRecord(37, {1}) +
                                                emfRecord(43, {0, 0, 4000, 4000}).repeated(20000));
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(PictureFromBytes(bytes).isNull());
    }

    // Drops and the clipboard carry metafiles under the names desktops and office programs give
    // them; a WMF comes first, as on the system the format comes from.
    void fromMimeData()
    {
        QMimeData data;
        data.setData(QStringLiteral("application/x-openoffice-emf;windows_formatname=\"Image EMF\""),
                     emf(QRect(0, 0, 30, 20), emfColours(30, 20)));
        QCOMPARE(MetafileReader::fromMimeData(&data).size(), QSize(30, 20));
        data.setData(QStringLiteral("image/x-wmf"), placeableWmf(40, 20, 96, wmfColours(40, 20)));
        QCOMPARE(MetafileReader::fromMimeData(&data).size(), QSize(40, 20));
        QMimeData none;
        none.setData(QStringLiteral("image/x-emf"), QByteArray("not a metafile"));
        QVERIFY(MetafileReader::fromMimeData(&none).isNull());
    }
};

QTEST_MAIN(TstMetafile)
#include "tst_metafile.moc"
