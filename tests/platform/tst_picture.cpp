#include "platform/picture.h"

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

// An icon of one 32-bit picture whose directory says 1 by 1 pixel and whose bitmap header says
// width by height (the height of picture and mask together), with the pixels of 1 by 1.
QByteArray iconClaiming(int width, int height)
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
    put(1, 2), put(32, 2), put(0, 4), put(8, 4), put(0, 16);
    put(0xFF0000FF, 4), put(0, 4); // the pixel and the mask's row
    return ico;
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
};

QTEST_GUILESS_MAIN(TstPicture)
#include "tst_picture.moc"
