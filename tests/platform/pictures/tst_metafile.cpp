// Windows metafiles read as pictures: the size they are drawn at, what they show, and what is
// refused.
#include "platform/clipboard/pasteddata.h"
#include "platform/pictures/metafile.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/refusedpictures.h"
#include "support/metafiles.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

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
    // A metafile is drawn at its own size, 96 pixels an inch.
    void drawn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // empty: that of the reader's choice, twice as wide as high
        QTest::newRow("placeable WMF") << placeableWmf(200, 100, 96, wmfColours(200, 100)) << QSize(200, 100);
        QTest::newRow("placeable WMF of 1,440 units an inch")
            << placeableWmf(2880, 1440, 1440, wmfColours(2880, 1440)) << QSize(192, 96);
        QTest::newRow("standard WMF") << standardWmf(wmfColours(200, 100)) << QSize();
        // Clip art draws its shapes as polygons in one record, and as ellipses: the green quarter
        // drawn so, over red.
        const QByteArray redAndBlue = wmfColours(200, 100).chopped(wmfRectangle(0, 0, 0, 0).size());
        QTest::newRow("WMF of polygons in one record")
            << placeableWmf(200, 100, 96,
                            redAndBlue + wmfPolyPolygon({{{0, 75}, {50, 75}, {50, 100}, {0, 100}},
                                                         {{50, 75}, {100, 75}, {100, 100}, {50, 100}}}))
            << QSize(200, 100);
        QTest::newRow("WMF of a filled ellipse")
            << placeableWmf(200, 100, 96, redAndBlue + wmfEllipse(0, 78, 100, 100)) << QSize(200, 100);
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

    // A damaged metafile, one of no size, one past the bounds of its reader and one that takes too
    // long to draw are no picture; one that asks for more work than the bound, or holds more texts,
    // is said to, whatever the machine's load.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureRefusal>("why");
        const auto unreadable = PictureRefusal::Unreadable;
        const QByteArray wmf = placeableWmf(200, 100, 96, wmfColours(200, 100));
        const QByteArray colours = emfColours(200, 100);
        const QByteArray good = emf(QRect(0, 0, 200, 100), colours);
        QTest::newRow("WMF cut inside a record") << wmf.left(100) << unreadable;
        QTest::newRow("WMF of its header alone") << wmf.left(40) << unreadable;
        QTest::newRow("WMF whose record is shorter than its own head")
            << placeableWmf(200, 100, 96, wmfColours(200, 100) + wmfRecord(0x0102, {2}).replace(0, 1, "\x01"))
            << unreadable;
        QTest::newRow("EMF cut inside a record") << good.left(good.size() - 30) << unreadable;
        QTest::newRow("EMF without its end record")
            << emf(QRect(0, 0, 200, 100), colours, false) << unreadable;
        QTest::newRow("EMF whose record runs past its end")
            << emf(QRect(0, 0, 200, 100), emfRecord(43, {0, 0, 200, 100}).replace(4, 1, "\x40"))
            << unreadable;
        QTest::newRow("EMF whose header is short") << QByteArray(good).replace(4, 1, "\x50") << unreadable;
        QTest::newRow("EMF of no size") << emf(QRect(0, 0, 0, 100), colours) << unreadable;
        QTest::newRow("EMF larger than a metafile may be")
            << emf(QRect(0, 0, 200, 100), colours + emfComment(MetafileReader::MaxEmfBytes)) << unreadable;
        QTest::newRow("EMF of more records than a metafile may have")
            << emf(QRect(0, 0, 200, 100),
                   colours + emfRecord(18, {1}).repeated(MetafileReader::MaxEmfRecords))
            << unreadable;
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
        QTest::newRow("WMF of a bitmap claiming 30,000 by 30,000 pixels in a header of 32 bytes")
            << placeableWmf(100, 100, 96, wmfClaimingBitmap(32, 30000)) << PictureRefusal::TooMuchWork;
        // A text costs the setting up of its font, and each letter the loading again of the
        // letters before it: a few kilobytes of text take seconds.
        const auto texts = [](int count, int letters) {
            QList<int> words{letters};
            for (int i = 0; i < letters; i += 2)
                words << ('A' | (i + 1 < letters ? 'A' << 8 : 0));
            words << 10 << 10;
            return placeableWmf(200, 100, 96, wmfRecord(0x0521, words).repeated(count));
        };
        QTest::newRow("WMF of 20,000 texts of one letter") << texts(20000, 1) << PictureRefusal::TooMuchWork;
        QTest::newRow("WMF of one text of 2,000 letters") << texts(1, 2000) << PictureRefusal::TooMuchWork;
        QTest::newRow("EMF of 20,000 fills of 4,000 by 4,000 pixels")
            << emf(QRect(0, 0, 4000, 4000), emfRecord(39, {1, 0, 0xFF, 0}) + emfRecord(37, {1}) +
                                                emfRecord(43, {0, 0, 4000, 4000}).repeated(20000))
            << unreadable;
        // Its text record makes the library read through a null pointer: the reader's crash is
        // no picture, and the program goes on.
        QTest::newRow("WMF whose text record crashes its reader") << wmfCrashingItsReader() << unreadable;
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureRefusal, why);
        PictureRefusal said = PictureRefusal::None;
        QVERIFY(PictureFromBytes(bytes, &said).isNull());
        QCOMPARE(said, why);
    }

    // An EMF's painting, which cannot be stopped within one path or fill, runs in the drawer with
    // its bounds: the program's thread that waits for it spends next to no processor time, however
    // long the painting takes (here about a second).
    void emfPaintedApart()
    {
        const QByteArray fills =
            emf(QRect(0, 0, 4000, 4000), emfRecord(39, {1, 0, 0xFF, 0}) + emfRecord(37, {1}) +
                                             emfRecord(43, {0, 0, 4000, 4000}).repeated(200));
        const auto threadTime = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
        };
        const qint64 before = threadTime();
        const QImage picture = PictureFromBytes(fills);
        const qint64 spent = threadTime() - before;
        QCOMPARE(picture.size(), QSize(4000, 4000));
        QCOMPARE(picture.pixelColor(2000, 2000), QColor(Qt::red));
        // Painted here, the fills cost the thread seconds; taking the drawer's pixels, a small part
        // of one, even on a busy machine or in the sanitizer build.
        QVERIFY2(spent < 800, qPrintable(QStringLiteral("%1 ms on the program's thread").arg(spent)));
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
        const QList<QSize> sizes{QSize(200, 100),   QSize(200, 100),   none,           none, none, none,
                                 QSize(4096, 4096), QSize(4000, 4000), QSize(200, 100)};
        const QList<PictureRefusal> refusals{
            PictureRefusal::None,        PictureRefusal::None,       PictureRefusal::Unreadable,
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
        // The batch, and the one of the two large drawings that did not fit in what it hands back.
        QCOMPARE(MetafileReader::drawerRuns() - runs, 2);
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
            QCOMPARE(picture.size(), QSize(200, 100));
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
        QCOMPARE(RefusedPictures::readFile(picture, &why).size(), QSize(40, 20));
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
        QCOMPARE(PastedData::picture(&data).image.size(), QSize(40, 20));
        QMimeData none;
        none.setData(QStringLiteral("image/x-emf"), QByteArray("not a metafile"));
        QVERIFY(PastedData::picture(&none).image.isNull());
    }
};

QTEST_MAIN(TstMetafile)
#include "tst_metafile.moc"
