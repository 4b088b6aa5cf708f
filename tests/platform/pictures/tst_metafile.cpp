// Windows metafiles read as pictures: the size they are drawn at, what they show, and what is
// refused.
#include "platform/clipboard/pasteddata.h"
#include "platform/pictures/metafile.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/refusedpictures.h"
#include "platform/processes/containedprocess.h"
#include "support/metafiles.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <time.h>

namespace {

using namespace Metafiles;

QColor colourAt(const QImage &picture, double x, double y)
{
    return picture.pixelColor(int(x * (picture.width() - 1)), int(y * (picture.height() - 1)));
}

} // namespace

class TstMetafile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An EMF is drawn at its own size, 96 pixels an inch; a WMF, whose size is a hint, at least as
    // large as a card shows it, its shape kept.
    void drawn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // empty: that of the reader's choice, twice as wide as high
        const int side = MetafileBounds::ShownSide;
        QTest::newRow("placeable WMF")
            << placeableWmf(200, 100, 96, wmfColours(200, 100)) << QSize(side, side / 2);
        QTest::newRow("placeable WMF of 1,440 units an inch")
            << placeableWmf(2880, 1440, 1440, wmfColours(2880, 1440)) << QSize(side, side / 2);
        // Clip art's header says 40 by 20 pixels; enlarged as pixels it would be blocky.
        QTest::newRow("WMF whose header gives a small size")
            << placeableWmf(600, 300, 1440, wmfColours(600, 300)) << QSize(side, side / 2);
        QTest::newRow("WMF larger than a card shows it")
            << placeableWmf(3000, 1500, 96, wmfColours(3000, 1500)) << QSize(3000, 1500);
        QTest::newRow("standard WMF") << standardWmf(wmfColours(200, 100)) << QSize();
        // Clip art draws its shapes as polygons in one record, and as ellipses: the green quarter
        // drawn so, over red.
        const QByteArray redAndBlue = wmfColours(200, 100).chopped(wmfRectangle(0, 0, 0, 0).size());
        QTest::newRow("WMF of polygons in one record")
            << placeableWmf(200, 100, 96,
                            redAndBlue + wmfPolyPolygon({{{0, 75}, {50, 75}, {50, 100}, {0, 100}},
                                                         {{50, 75}, {100, 75}, {100, 100}, {50, 100}}}))
            << QSize(side, side / 2);
        QTest::newRow("WMF of a filled ellipse")
            << placeableWmf(200, 100, 96, redAndBlue + wmfEllipse(0, 78, 100, 100)) << QSize(side, side / 2);
        QTest::newRow("EMF") << emf(QRect(0, 0, 200, 100), emfColours(200, 100)) << QSize(200, 100);
        QTest::newRow("EMF of a bitmap")
            << emf(QRect(0, 0, 200, 100), emfBitmap(200, 100)) << QSize(200, 100);
        QTest::newRow("EMF with a text")
            << emf(QRect(0, 0, 200, 100), emfColours(200, 100) + emfText(105, 5)) << QSize(200, 100);
        // The font of each is looked up: a thousand of them take the converter no longer than the
        // colours do.
        QTest::newRow("EMF of 1,000 texts written as glyph numbers")
            << emf(QRect(0, 0, 200, 100), emfColours(200, 100) + emfGlyphTexts(105, 5, 1000))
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
        // A pen of 28 pixels a side, stamped at each point of the outline, well within the work bound.
        QTest::newRow("WMF of 30,000 by 30,000 pixels outlined by a pen 200 units wide")
            << placeableWmf(30000, 30000, 96,
                            wmfColours(30000, 30000) + wmfPen(200, 0, 4) + wmfNullBrush(5) +
                                wmfRectangle(0, 0, 30000, 30000))
            << 1.0;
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

    // A damaged metafile, one of no size and one past the bounds of its reader are no picture; one
    // that asks for more work than the bound, or holds more texts, is said to, whatever the
    // machine's load, alone or in a batch: its bytes decide, and the time backstop never does.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureRefusal>("why");
        const auto tooLarge = PictureRefusal::TooLarge;
        const auto damaged = PictureRefusal::Damaged;
        const auto cutShort = PictureRefusal::CutShort; // its header claims more bytes than it has
        const auto tooMuchWork = PictureRefusal::TooMuchWork;
        const QByteArray wmf = placeableWmf(200, 100, 96, wmfColours(200, 100));
        const QByteArray colours = emfColours(200, 100);
        const QByteArray good = emf(QRect(0, 0, 200, 100), colours);
        QTest::newRow("WMF cut inside a record") << wmf.left(100) << cutShort;
        QTest::newRow("WMF of its header alone") << wmf.left(40) << cutShort;
        QTest::newRow("WMF whose record is shorter than its own head")
            << placeableWmf(200, 100, 96, wmfColours(200, 100) + wmfRecord(0x0102, {2}).replace(0, 1, "\x01"))
            << damaged;
        QTest::newRow("EMF cut inside a record") << good.left(good.size() - 30) << cutShort;
        QTest::newRow("EMF without its end record") << emf(QRect(0, 0, 200, 100), colours, false) << damaged;
        QTest::newRow("EMF whose record runs past its end")
            << emf(QRect(0, 0, 200, 100), emfRecord(43, {0, 0, 200, 100}).replace(4, 1, "\x40")) << damaged;
        QTest::newRow("EMF whose header is short") << QByteArray(good).replace(4, 1, "\x50") << damaged;
        QTest::newRow("EMF of no size") << emf(QRect(0, 0, 0, 100), colours) << damaged;
        QTest::newRow("EMF larger than a metafile may be")
            << emf(QRect(0, 0, 200, 100), colours + emfComment(MetafileReader::MaxEmfBytes)) << tooLarge;
        QTest::newRow("EMF of more records than a metafile may have")
            << emf(QRect(0, 0, 200, 100),
                   colours + emfRecord(18, {1}).repeated(MetafileReader::MaxEmfRecords))
            << tooLarge;
        QTest::newRow("EMF of more texts than a metafile may have")
            << emf(QRect(0, 0, 200, 100), colours + emfGlyphTexts(105, 5, MetafileReader::MaxEmfTexts + 1))
            << PictureRefusal::TooManyTexts;
        // Without the bounds each takes minutes.
        QTest::newRow("WMF of 20,000 fills of 8,000 by 8,000 pixels")
            << slowWmf() << PictureRefusal::TooMuchWork;
        QTest::newRow("WMF of one line drawn with a pen of hundreds of pixels")
            << thickPenWmf() << PictureRefusal::TooMuchWork;
        // Counted by what they cost, not by the pixels they cover: a polygon's fill walks every
        // edge on every row, and a bitmap's header tells its size whatever the header's own size.
        QTest::newRow("WMF of a polygon of 8,000 corners over 4,096 rows")
            << placeableWmf(4096, 4096, 96,
                            wmfRecord(0x020B, {0, 0}) + wmfRecord(0x020C, {4096, 4096}) +
                                wmfSolidBrush(0xFF) + wmfSelect(0) + wmfRecord(0x02FA, {5, 0, 0, 0, 0}) +
                                wmfSelect(1) + wmfZigzagPolygon(4096, 8000))
            << PictureRefusal::TooMuchWork;
        QTest::newRow("WMF of a bitmap claiming 30,000 by 30,000 pixels")
            << placeableWmf(100, 100, 96, wmfClaimingBitmap(40, 30000)) << tooMuchWork;
        // A bitmap costs the pixels it paints: 2 by 2 stretched over the whole canvas is 16 million.
        const QByteArray canvas = wmfRecord(0x020B, {0, 0}) + wmfRecord(0x020C, {4096, 4096});
        QTest::newRow("WMF of a bitmap of 2 by 2 pixels stretched over 4,096 by 4,096")
            << placeableWmf(4096, 4096, 96, canvas + wmfClaimingBitmap(40, 2, 4096)) << tooMuchWork;
        // The library skips a header's bytes past its 40 one by one, and a shorter header's for ever.
        QTest::newRow("WMF of a bitmap whose header is of 32 bytes")
            << placeableWmf(4096, 4096, 96, canvas + wmfClaimingBitmap(32, 2, 4096)) << damaged;
        // A text costs the setting up of its font, and each letter the loading again of the
        // letters before it: a few kilobytes of text take seconds.
        const auto texts = [](int count, int letters) {
            QList<int> words{letters};
            for (int i = 0; i < letters; i += 2)
                words << ('A' | (i + 1 < letters ? 'A' << 8 : 0));
            words << 10 << 10;
            return placeableWmf(200, 100, 96, wmfRecord(0x0521, words).repeated(count));
        };
        QTest::newRow("WMF of 20,000 texts of one letter") << texts(20000, 1) << tooMuchWork;
        QTest::newRow("WMF of one text of 2,000 letters") << texts(1, 2000) << tooMuchWork;
        // An EMF's painting is charged as a WMF's records are: each of these takes from seconds to
        // minutes of painting, in a few kilobytes.
        const QRect square(0, 0, 4000, 4000);
        const QByteArray red = emfSolidBrush(1, 0x0000FF) + emfNullPen();
        for (const int fills : {1600, 2000, 20000})
            QTest::newRow(qPrintable(QStringLiteral("EMF of %L1 fills of 4,000 by 4,000 pixels").arg(fills)))
                << emf(square, red + emfBox(43, square).repeated(fills)) << tooMuchWork;
        QTest::newRow("EMF of a line of 2,000 points across the canvas, with a pen 40 pixels wide")
            << emf(square, emfWideLine(4000, 2000, 40)) << tooMuchWork;
        QByteArray lines = emfPen(5, 20);
        for (int i = 0; i < 200; ++i)
            lines += emfPoints(4, {QPoint(0, i * 20), QPoint(4000, 3999 - i * 20), QPoint(i * 20, 4000)});
        QTest::newRow("EMF of 200 long lines with a pen 20 pixels wide") << emf(square, lines) << tooMuchWork;
        QByteArray clips = red;
        for (int i = 0; i < 5000; ++i)
            clips += emfBox(30, QRect(i % 1000, i % 1000, 2000, 2000)) + emfBox(43, square);
        QTest::newRow("EMF of 5,000 clip rectangles, each with a fill of the canvas")
            << emf(square, clips) << tooMuchWork;
        QTest::newRow("EMF of a polygon of 8,000 corners over 4,000 rows")
            << emf(square, red + emfPoints(3, zigzag(4000, 4000, 8000))) << tooMuchWork;
        // Its text record makes the library read through a null pointer: the reader's crash is
        // no picture, and the program goes on.
        QTest::newRow("WMF whose text record crashes its reader") << wmfCrashingItsReader() << damaged;
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureRefusal, why);
        PictureRefusal said = PictureRefusal::None;
        QVERIFY(PictureFromBytes(bytes, &said).isNull());
        QCOMPARE(said, why);
        if (why != PictureRefusal::TooMuchWork)
            return;
        QList<PictureRefusal> inBatch(2, PictureRefusal::None);
        MetafileReader::readMany({bytes, bytes}, [&](qsizetype i, QImage picture, PictureRefusal refusal) {
            inBatch[i] = picture.isNull() ? refusal : PictureRefusal::None;
        });
        QCOMPARE(inBatch, QList<PictureRefusal>(2, why));
    }

    // Drawings that a meter charged near their cost lets through: clip art's many small shapes, in
    // one record or in many, a chart's wide lines, a few fills of a large canvas, and what office
    // programs write: a page of text, a chart, a photo of megabytes, a large empty page.
    void drawnWithinTheWork_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // empty: 4,000 by 4,000
        const QByteArray canvas = wmfRecord(0x020B, {0, 0}) + wmfRecord(0x020C, {4000, 4000});
        const QByteArray wmfRed = wmfSolidBrush(0x0000FF) + wmfSelect(0);
        QTest::newRow("WMF of 2,000 small polygons in one record")
            << placeableWmf(4000, 4000, 96, canvas + wmfRed + wmfSmallShapes(4000, 2000, 8, 20)) << QSize();
        QTest::newRow("WMF of 1,000 polygons of twice the size in one record")
            << placeableWmf(4000, 4000, 96, canvas + wmfRed + wmfSmallShapes(4000, 1000, 16, 40)) << QSize();
        QByteArray pies;
        for (int i = 0; i < 100; ++i) {
            const QRect box(i * 37, (i * 91) % 3700, 300, 300);
            pies += wmfArc(0x081A, box, box.topLeft(), box.bottomRight());
        }
        QTest::newRow("WMF of 100 pies") << placeableWmf(4000, 4000, 96, canvas + wmfRed + pies) << QSize();
        const QRect square(0, 0, 4000, 4000);
        const QByteArray red = emfSolidBrush(1, 0x0000FF) + emfNullPen();
        QList<QList<QPoint>> shapes;
        for (int i = 0; i < 2000; ++i) {
            const QPoint c((i % 45) * 88 + 20, (i / 45) * 88 + 20);
            shapes << QList<QPoint>{c, c + QPoint(30, 5), c + QPoint(40, 30), c + QPoint(10, 40)};
        }
        QTest::newRow("EMF of 2,000 small polygons in one record")
            << emf(square, red + emfPolyPolygon(shapes)) << QSize();
        QByteArray ellipses = emfSolidBrush(1, 0x0000FF) + emfPen(5, 5);
        for (int i = 0; i < 300; ++i)
            ellipses += emfBox(42, QRect((i * 37) % 3800, (i * 91) % 3800, 200, 200));
        QTest::newRow("EMF of 300 outlined ellipses") << emf(square, ellipses) << QSize();
        QTest::newRow("EMF of a chart's line of 400 points, 10 pixels wide")
            << emf(square, emfPen(5, 10) + emfPoints(4, zigzag(4000, 100, 400))) << QSize();
        QTest::newRow("EMF of 20 fills of the canvas")
            << emf(square, red + emfBox(43, square).repeated(20)) << QSize();
        const QRect page(0, 0, 999, 499);
        QTest::newRow("EMF of a page of 1,000 texts")
            << emf(page, emfTextPage(999, 499, 1000)) << page.size();
        QTest::newRow("EMF of a chart of 300 bars and a line")
            << emf(QRect(0, 0, 2000, 1500), emfChart(2000, 1500, 300)) << QSize(2000, 1500);
        const QRect photo(0, 0, 1400, 1050);
        const QByteArray withPhoto = emf(photo, emfPhoto(1400, 1050, photo));
        QVERIFY(withPhoto.size() > 4 * 1024 * 1024);
        QTest::newRow("EMF of a photo of 4.4 MB") << withPhoto << photo.size();
        QTest::newRow("EMF of an empty page of 4,096 by 4,096")
            << emf(QRect(0, 0, 4096, 4096), QByteArray()) << QSize(4096, 4096);
    }

    void drawnWithinTheWork()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        PictureRefusal why = PictureRefusal::None;
        const QImage picture = PictureFromBytes(bytes, &why);
        QCOMPARE(why, PictureRefusal::None);
        QCOMPARE(picture.size(), size.isEmpty() ? QSize(4000, 4000) : size);
    }

    // A drawer that the backstop ends, one that crashes or fails, and one that waits on nothing
    // (a lock never left, a font lookup never answered): each refusal says its cause, and a drawer
    // asleep is ended soon, whatever the clock's guard.
    void causeSaid_data()
    {
        QTest::addColumn<QByteArray>("drawer"); // a script standing for the drawer
        QTest::addColumn<PictureRefusal>("why");
        QTest::addColumn<bool>("backstop"); // counted as a time bound's, for the fuzz targets
        QTest::newRow("ended by its processor time")
            << QByteArray("kill -XCPU $$") << PictureRefusal::TooMuchWork << true;
        QTest::newRow("out of its own time") << QByteArray("exit 5") << PictureRefusal::TooMuchWork << true;
        QTest::newRow("past the work bound") << QByteArray("exit 3") << PictureRefusal::TooMuchWork << false;
        QTest::newRow("crashed") << QByteArray("kill -SEGV $$") << PictureRefusal::Damaged << false;
        QTest::newRow("failed") << QByteArray("exit 1") << PictureRefusal::Damaged << false;
        QTest::newRow("asleep") << QByteArray("exec sleep 600") << PictureRefusal::Damaged << true;
        QTest::newRow("waiting on a child asleep")
            << QByteArray("sleep 600") << PictureRefusal::Damaged << true;
    }

    void causeSaid()
    {
        QFETCH(QByteArray, drawer);
        QFETCH(PictureRefusal, why);
        QFETCH(bool, backstop);
        const int backstops = MetafileReader::drawerBackstops();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("drawmetafile"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("#!/bin/sh\ncat > /dev/null\n" + drawer + "\n") > 0);
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString drawerWas = MetafileReader::drawerProgram();
        const auto drawerBack = qScopeGuard([&] { qputenv("QUENDAL_METAFILE_DRAWER", drawerWas.toUtf8()); });
        qputenv("QUENDAL_METAFILE_DRAWER", path.toUtf8());

        QElapsedTimer clock;
        clock.start();
        PictureRefusal said = PictureRefusal::None;
        QVERIFY(PictureFromBytes(placeableWmf(40, 20, 96, wmfColours(40, 20)), &said).isNull());
        QCOMPARE(said, why);
        QList<PictureRefusal> inBatch(2, PictureRefusal::None);
        MetafileReader::readMany(
            {emf(QRect(0, 0, 30, 20), emfColours(30, 20)), placeableWmf(40, 20, 96, wmfColours(40, 20))},
            [&](qsizetype i, QImage picture, PictureRefusal refusal) {
                inBatch[i] = picture.isNull() ? refusal : PictureRefusal::None;
            });
        QCOMPARE(inBatch, QList<PictureRefusal>(2, why));
        // Three drawings; the clock's guard is a minute each.
        QVERIFY2(clock.elapsed() < MetafileReader::MaxWallMilliseconds,
                 qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        QCOMPARE(MetafileReader::drawerBackstops() > backstops, backstop);
    }

    // The program's close ends the drawings waited for: each is interrupted, none is drawn again
    // alone after the close, and none is remembered as refused past a moment: after a close the
    // user cancelled, the picture is drawn at its next showing.
    void closeInterrupts()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("drawmetafile"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("#!/bin/sh\ncat > /dev/null\nexec sleep 600\n") > 0);
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString picture = folder.filePath(QStringLiteral("picture.wmf"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly) &&
                file.write(placeableWmf(40, 20, 96, wmfColours(40, 20))) > 0);
        file.close();
        const QString drawerWas = MetafileReader::drawerProgram();
        const auto drawerBack = qScopeGuard([&] { qputenv("QUENDAL_METAFILE_DRAWER", drawerWas.toUtf8()); });
        qputenv("QUENDAL_METAFILE_DRAWER", path.toUtf8());
        // The close, again and again, well within the drawer's time asleep.
        std::atomic<bool> closing{true};
        std::thread closer([&closing] {
            while (closing) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ContainedProcess::endEveryWait();
            }
        });
        const auto closed = qScopeGuard([&] {
            closing = false;
            if (closer.joinable())
                closer.join();
        });
        const int runs = MetafileReader::drawerRuns();
        const int backstops = MetafileReader::drawerBackstops();

        PictureRefusal why = PictureRefusal::None;
        QVERIFY(RefusedPictures::readFile(picture, &why).isNull());
        QCOMPARE(why, PictureRefusal::Interrupted);
        // Remembered a moment, so that a window showing it does not start it again at once.
        QCOMPARE(RefusedPictures::why(PictureSource::ofFile(picture)), PictureRefusal::Interrupted);
        QList<PictureRefusal> inBatch(3, PictureRefusal::None);
        MetafileReader::readMany({emf(QRect(0, 0, 30, 20), emfColours(30, 20)),
                                  placeableWmf(40, 20, 96, wmfColours(40, 20)),
                                  placeableWmf(4096, 4096, 96, wmfColours(4096, 4096))},
                                 [&](qsizetype i, QImage drawn, PictureRefusal refusal) {
                                     inBatch[i] = drawn.isNull() ? refusal : PictureRefusal::None;
                                 });
        QCOMPARE(inBatch, QList<PictureRefusal>(3, PictureRefusal::Interrupted));
        QCOMPARE(MetafileReader::drawerRuns() - runs, 2);
        QCOMPARE(MetafileReader::drawerBackstops(), backstops);

        // No longer closing: the picture is drawn at its next showing, once the moment is over.
        closing = false;
        closer.join();
        qputenv("QUENDAL_METAFILE_DRAWER", drawerWas.toUtf8());
        QTRY_VERIFY_WITH_TIMEOUT(!RefusedPictures::contains(PictureSource::ofFile(picture)),
                                 RefusedPictures::InterruptedMilliseconds * 5);
        QCOMPARE(RefusedPictures::readFile(picture, &why).size(),
                 QSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide / 2));
    }

    // An EMF's painting, which cannot be stopped within one path or fill, runs in the drawer with
    // its bounds, and the program takes its pixels. Judged by the drawer's run, not by the time the
    // program's thread spends, which a busy machine or the sanitizer build moves.
    void emfPaintedApart()
    {
        const QByteArray fills =
            emf(QRect(0, 0, 4000, 4000), emfRecord(39, {1, 0, 0xFF, 0}) + emfRecord(37, {1}) +
                                             emfRecord(43, {0, 0, 4000, 4000}).repeated(60));
        const int runs = MetafileReader::drawerRuns();
        const QImage picture = PictureFromBytes(fills);
        QCOMPARE(picture.size(), QSize(4000, 4000));
        QCOMPARE(picture.pixelColor(2000, 2000), QColor(Qt::red));
        QCOMPARE(MetafileReader::drawerRuns(), runs + 1);
    }

    // Many metafiles drawn by one start of the drawer, as a run of small ones is: each as it is
    // drawn alone, a crash or a refusal its own; what the batch cannot hand back is drawn alone.
    void drawnInABatch()
    {
        const QByteArray wmf = placeableWmf(200, 100, 96, wmfColours(200, 100));
        const QList<QByteArray> metafiles{
            wmf,
            emf(QRect(0, 0, 200, 100), emfColours(200, 100) + emfText(105, 5)),
            wmfCrashingItsReader(),
            thickPenWmf(),
            QByteArray("not a metafile"),
            emf(QRect(0, 0, 200, 100),
                emfColours(200, 100) + emfGlyphTexts(105, 5, MetafileReader::MaxEmfTexts + 1)),
            placeableWmf(4096, 4096, 96, wmfColours(4096, 4096)),
            placeableWmf(4000, 4000, 96, wmfColours(4000, 4000)),
            wmf};
        const QSize none(0, 0);
        const QSize wmfSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide / 2);
        const QList<QSize> sizes{wmfSize,           QSize(200, 100),   none,   none, none, none,
                                 QSize(4096, 4096), QSize(4000, 4000), wmfSize};
        const QList<PictureRefusal> refusals{
            PictureRefusal::None,        PictureRefusal::None,       PictureRefusal::Damaged,
            PictureRefusal::TooMuchWork, PictureRefusal::Unreadable, PictureRefusal::TooManyTexts,
            PictureRefusal::None,        PictureRefusal::None,       PictureRefusal::None};
        const int runs = MetafileReader::drawerRuns();
        QList<QImage> pictures(metafiles.size());
        QList<PictureRefusal> why(metafiles.size(), PictureRefusal::None);
        QList<int> taken(metafiles.size(), 0);
        MetafileReader::readMany(metafiles, [&](qsizetype i, QImage picture, PictureRefusal refusal) {
            pictures[i] = std::move(picture);
            why[i] = refusal;
            ++taken[i];
        });
        QCOMPARE(taken, QList<int>(metafiles.size(), 1));
        for (qsizetype i = 0; i < metafiles.size(); ++i) {
            const QString row = QStringLiteral("metafile %1").arg(i + 1);
            QVERIFY2(pictures.at(i).size() == sizes.at(i), qPrintable(row));
            QVERIFY2(why.at(i) == refusals.at(i), qPrintable(row));
            if (!sizes.at(i).isEmpty()) {
                QVERIFY2(colourAt(pictures.at(i), 0.25, 0.5) == QColor(Qt::red), qPrintable(row));
                QVERIFY2(colourAt(pictures.at(i), 0.25, 0.9) == QColor(Qt::green), qPrintable(row));
            }
        }
        // The batch, and the two large drawings, which did not fit beside the others in what it hands
        // back.
        QCOMPARE(MetafileReader::drawerRuns() - runs, 3);
    }

    // A crash of the drawer is counted, drawn alone or in a batch, apart from a drawer ended by
    // its time; whether the metafile was well-formed tells the fuzz targets whether the crash is a
    // fault of the drawer or the end of a damaged file.
    void crashesCounted()
    {
        const int crashes = MetafileReader::drawerCrashes();
        QVERIFY(MetafileReader::read(wmfCrashingItsReader()).isNull());
        QCOMPARE(MetafileReader::drawerCrashes(), crashes + 1);
        MetafileReader::readMany({wmfCrashingItsReader(), placeableWmf(20, 10, 96, wmfColours(20, 10))},
                                 [](qsizetype, QImage, PictureRefusal) {});
        QCOMPARE(MetafileReader::drawerCrashes(), crashes + 2);
        QVERIFY(MetafileReader::read(thickPenWmf()).isNull());
        QCOMPARE(MetafileReader::drawerCrashes(), crashes + 2);
    }

    void wellFormed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("wellFormed");
        const QByteArray wmf = placeableWmf(200, 100, 96, wmfColours(200, 100));
        QTest::newRow("placeable WMF") << wmf << true;
        QTest::newRow("standard WMF") << standardWmf(wmfColours(200, 100)) << true;
        QTest::newRow("WMF of polygons in one record")
            << placeableWmf(200, 100, 96,
                            wmfPolyPolygon({{{0, 0}, {9, 0}, {9, 9}}, {{20, 20}, {29, 20}, {29, 29}}}))
            << true;
        QTest::newRow("WMF cut inside a record") << wmf.left(100) << false;
        QTest::newRow("WMF without its end record") << wmf.chopped(6) << false;
        QTest::newRow("WMF of a record of no function the format has") << wmfCrashingItsReader() << false;
        QTest::newRow("EMF") << emf(QRect(0, 0, 20, 10), emfColours(20, 10)) << true;
        QTest::newRow("EMF without its end record")
            << emf(QRect(0, 0, 20, 10), emfColours(20, 10), false) << false;
        QTest::newRow("no metafile") << QByteArray("not a metafile") << false;
    }

    void wellFormed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, wellFormed);
        QCOMPARE(MetafileReader::wellFormed(bytes), wellFormed);
    }

    // Metafiles drawn while other threads of the program open text converters or load libraries,
    // as the toolkit's plugins and the EMF converter's texts do: each is drawn all the same.
    void drawnWhileOtherThreadsBusy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("converters opened") << int(BusyThreads::Converters);
        QTest::newRow("libraries loaded") << int(BusyThreads::Libraries);
    }

    void drawnWhileOtherThreadsBusy()
    {
        QFETCH(int, kind);
        const QByteArray withText = emf(QRect(0, 0, 200, 100), emfColours(200, 100) + emfText(105, 5));
        const QByteArray wmf = placeableWmf(200, 100, 96, wmfColours(200, 100));
        const BusyThreads others(BusyThreads::Kind(kind), 2);
        for (int i = 0; i < 8; ++i) {
            const QImage picture = PictureFromBytes(i % 2 ? wmf : withText);
            QVERIFY2(!picture.isNull(), qPrintable(QStringLiteral("drawing %1").arg(i + 1)));
            QCOMPARE(picture.size(), i % 2 ? QSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide / 2)
                                           : QSize(200, 100));
            QCOMPARE(colourAt(picture, 0.25, 0.5), QColor(Qt::red));
            QCOMPARE(colourAt(picture, 0.25, 0.9), QColor(Qt::green));
        }
    }

    // Without a drawer that can run, no metafile is drawn and that is what is said: where the
    // drawer was looked for, in the log, once. A picture refused so is drawn as soon as the drawer
    // can run again.
    void drawerMissing_data()
    {
        QTest::addColumn<QByteArray>("drawer"); // the drawer file's bytes; none for no file
        QTest::addColumn<bool>("executable");
        QFile real(MetafileReader::drawerProgram());
        QVERIFY(real.open(QIODevice::ReadOnly));
        QTest::newRow("no drawer") << QByteArray() << false;
        QTest::newRow("a drawer not executable") << real.readAll() << false;
        QTest::newRow("a drawer that is no program") << QByteArray("not a program\n") << true;
    }

    void drawerMissing()
    {
        QFETCH(QByteArray, drawer);
        QFETCH(bool, executable);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("drawmetafile"));
        if (!drawer.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(drawer) == drawer.size());
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner |
                                     (executable ? QFile::ExeOwner : QFile::Permissions())));
        }
        const QString picture = folder.filePath(QStringLiteral("picture.wmf"));
        QFile f(picture);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(placeableWmf(40, 20, 96, wmfColours(40, 20))) > 0);
        f.close();

        const QString drawerWas = MetafileReader::drawerProgram();
        const auto drawerBack = qScopeGuard([&] { qputenv("QUENDAL_METAFILE_DRAWER", drawerWas.toUtf8()); });
        qputenv("QUENDAL_METAFILE_DRAWER", path.toUtf8());
        const QRegularExpression logged(QStringLiteral("metafile drawer %1 is missing or cannot be run")
                                            .arg(QRegularExpression::escape(path)));
        QTest::ignoreMessage(QtWarningMsg, logged);
        QTest::failOnWarning(logged);
        PictureRefusal why = PictureRefusal::None;
        QVERIFY(RefusedPictures::readFile(picture, &why).isNull());
        QCOMPARE(why, PictureRefusal::DrawerMissing);
        QVERIFY(!MetafileReader::drawerCanRun());
        QVERIFY(PictureFromBytes(emf(QRect(0, 0, 30, 20), emfColours(30, 20)), &why).isNull());
        QCOMPARE(why, PictureRefusal::DrawerMissing);
        QCOMPARE(RefusedPictures::why(PictureSource::ofFile(picture)), PictureRefusal::DrawerMissing);

        qputenv("QUENDAL_METAFILE_DRAWER", drawerWas.toUtf8());
        QVERIFY(MetafileReader::drawerCanRun());
        QVERIFY(!RefusedPictures::contains(PictureSource::ofFile(picture)));
        QCOMPARE(RefusedPictures::readFile(picture, &why).size(),
                 QSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide / 2));
        QCOMPARE(why, PictureRefusal::None);
    }

    // Drops and the clipboard carry metafiles under the names desktops and office programs give
    // them; a WMF comes first, as on the system the format comes from.
    void pasted()
    {
        QMimeData data;
        data.setData(QStringLiteral("application/x-openoffice-emf;windows_formatname=\"Image EMF\""),
                     emf(QRect(0, 0, 30, 20), emfColours(30, 20)));
        QCOMPARE(PastedData::picture(&data).image.size(), QSize(30, 20));
        data.setData(QStringLiteral("image/x-wmf"), placeableWmf(40, 20, 96, wmfColours(40, 20)));
        QCOMPARE(PastedData::picture(&data).image.size(),
                 QSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide / 2));
        QMimeData none;
        none.setData(QStringLiteral("image/x-emf"), QByteArray("not a metafile"));
        QVERIFY(PastedData::picture(&none).image.isNull());
    }
};

QTEST_MAIN(TstMetafile)
#include "tst_metafile.moc"
