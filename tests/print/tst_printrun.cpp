// Whole print runs over cards of a test set, looked at as pages: images for the printer's two
// jobs, and PDF files rasterised for the one document of a file.
#include "support_print.h"

#include "cards/mediastore.h"
#include "core/appstate.h"
#include "platform/pictures/metafile.h"
#include "print/imagepagetarget.h"
#include "print/labellines.h"
#include "print/pdfpagetarget.h"
#include "print/printerpagetarget.h"
#include "print/printrun.h"
#include "print/printselection.h"
#include "support/metafiles.h"
#include "support/picturertf.h"
#include "support/smalldisk.h"
#include "support/testdatafolder.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
constexpr int Dpi = 40; // about 1.6 pixels a unit: enough to tell the cards apart

PrintRun makeRun(const PrintOptions &options)
{
    const QList<PrintCard> gathered =
        PrintSelection::gather(options, appState().UserId(), appState().LibraryId(), 45000);
    const auto range = PrintRun::range(options, int(gathered.size()));
    return PrintRun(options, gathered, range->first, range->second, appState().LibraryId(),
                    DetailLine(options.detail, appState().LibraryName, appState().UserName));
}

PrintOptions options(int perPage, int end)
{
    PrintOptions o;
    o.cardsPerPage = perPage;
    o.end = end;
    o.quality = 1;
    return o;
}

// The pixel at the centre of a card rectangle, in units, of a page image that maps the units
// onto the whole sheet.
QColor centre(const QImage &page, const SheetLayout &layout, PrintSide side, int position,
              bool flipped = false)
{
    const QSizeF units = layout.pageUnits(side);
    const QPointF c = layout.cardRect(side, position).center();
    double x = c.x() * page.width() / units.width();
    if (flipped)
        x = page.width() - 1 - x;
    return page.pixelColor(int(x), int(c.y() * page.height() / units.height()));
}

// Where each card lies on a page image of a whole A4 sheet, found by its colour: card k's
// rectangle in millimetres from the sheet's top left corner at index k - 1 (empty when it is not
// on the page).
QList<QRectF> cardPlaces(const QImage &page, bool sideA, int cards)
{
    QList<QRect> pixels(cards);
    for (int y = 0; y < page.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        QRgb last = qRgb(255, 255, 255);
        int k = 0;
        for (int x = 0; x < page.width(); ++x) {
            if (line[x] != last) { // most of a page is runs of one colour
                last = line[x];
                k = cardOfColour(QColor(last), sideA, cards);
            }
            if (k)
                pixels[k - 1] |= QRect(x, y, 1, 1);
        }
    }
    const double mm = 210.0 / page.width();
    QList<QRectF> places;
    for (const QRect &r : pixels)
        places << QRectF(r.x() * mm, r.y() * mm, r.width() * mm, r.height() * mm);
    return places;
}

bool within(const QRectF &a, const QRectF &b, double tolerance)
{
    return qAbs(a.left() - b.left()) <= tolerance && qAbs(a.top() - b.top()) <= tolerance &&
           qAbs(a.right() - b.right()) <= tolerance && qAbs(a.bottom() - b.bottom()) <= tolerance;
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2) to (%3, %4) mm")
        .arg(r.left(), 0, 'f', 2)
        .arg(r.top(), 0, 'f', 2)
        .arg(r.right(), 0, 'f', 2)
        .arg(r.bottom(), 0, 'f', 2);
}

int darkPixels(const QImage &page, const QRectF &units, const QSizeF &pageUnits)
{
    const double sx = page.width() / pageUnits.width();
    const double sy = page.height() / pageUnits.height();
    const QRect r = QRectF(units.left() * sx, units.top() * sy, units.width() * sx, units.height() * sy)
                        .toAlignedRect()
                        .intersected(page.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(page.pixel(x, y)) < 140)
                ++n;
    return n;
}
} // namespace

class TestPrintRun : public QObject
{
    Q_OBJECT

public:
    static void initMain() { SmallDisk::enter(); }

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        m_data->addUserAndSet();
        appState().UserName = QStringLiteral("tester");
    }

    void cleanup() { m_data.reset(); }

    // Every card's side B lies behind its side A when each sheet is turned over from left to
    // right, and the cut stacks give the cards in order.
    void sideBBehindSideA_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("pages");
        QTest::newRow("1 at 8") << 8 << 1 << 1;
        QTest::newRow("9 at 8") << 8 << 9 << 2;
        QTest::newRow("20 at 8") << 8 << 20 << 3;
        QTest::newRow("1 at 15") << 15 << 1 << 1;
        QTest::newRow("16 at 15") << 15 << 16 << 2;
    }

    void sideBBehindSideA()
    {
        QFETCH(int, perPage);
        QFETCH(int, cards);
        QFETCH(int, pages);
        for (int k = 1; k <= cards; ++k)
            addColouredCard(k);
        PrintRun run = makeRun(options(perPage, cards));
        ImagePageTarget file(Dpi, true);
        QCOMPARE(run.run(file), PrintRun::Printed);
        QCOMPARE(file.jobs().size(), 1);
        const QList<QImage> &sheets = file.jobs().first();
        QCOMPARE(sheets.size(), 2 * pages);

        const SheetLayout &layout = run.layout();
        QList<int> stacked[15];
        for (int p = 1; p <= pages; ++p) {
            const QImage &front = sheets.at(2 * p - 2);
            const QImage &back = sheets.at(2 * p - 1);
            for (int j = 1; j <= layout.perPage(); ++j) {
                const int k = cardOfColour(centre(front, layout, PrintSide::A, j), true, cards);
                const int behind = cardOfColour(centre(back, layout, PrintSide::A, j, true), false, cards);
                QCOMPARE(behind, k);
                QCOMPARE(k, run.sheetSlots().card(p, j));
                if (k)
                    stacked[j - 1] << k;
            }
        }
        QList<int> order;
        for (const QList<int> &stack : stacked)
            order << stack;
        QCOMPARE(order.size(), cards);
        for (int i = 0; i < cards; ++i)
            QCOMPARE(order.at(i), i + 1);
    }

    // A printer takes side B as one job, then, after the pause for turning the sheets, side A.
    void printerJobs_data()
    {
        QTest::addColumn<bool>("sideA");
        QTest::addColumn<bool>("sideB");
        QTest::addColumn<QString>("jobs");
        QTest::addColumn<int>("pauses");
        QTest::newRow("both") << true << true << "B2 A2" << 1;
        QTest::newRow("side A only") << true << false << "A2" << 0;
        QTest::newRow("side B only") << false << true << "B2" << 0;
        QTest::newRow("neither") << false << false << "" << 0;
    }

    void printerJobs()
    {
        QFETCH(bool, sideA);
        QFETCH(bool, sideB);
        QFETCH(QString, jobs);
        QFETCH(int, pauses);
        for (int k = 1; k <= 9; ++k)
            addColouredCard(k);
        PrintOptions o = options(8, 9);
        o.sideA = sideA;
        o.sideB = sideB;
        PrintRun run = makeRun(o);
        QStringList started;
        int paused = 0;
        run.jobStarting = [&](PrintSide side) { started << (side == PrintSide::A ? "A" : "B"); };
        run.betweenJobs = [&](bool) { return ++paused > 0; };
        ImagePageTarget printer(Dpi, false);
        QCOMPARE(run.run(printer), PrintRun::Printed);
        QStringList made;
        for (qsizetype i = 0; i < printer.jobs().size(); ++i) {
            made << started.at(i) + QString::number(printer.jobs().at(i).size());
            QVERIFY(printer.completed().at(i));
        }
        QCOMPARE(made.join(QLatin1Char(' ')), jobs);
        QCOMPARE(paused, pauses);
        if (sideB) {
            // Side B of card 1 (page 1, position 1) stands in the right column.
            const QImage &page = printer.jobs().first().first();
            QCOMPARE(cardOfColour(centre(page, run.layout(), PrintSide::B, 1), false, 9), 1);
            QVERIFY(run.layout().cardRect(PrintSide::B, 1).left() > 100);
        }
    }

    // Marks at the corners of every side B card and nowhere else; the detail line on side A.
    void cutMarksAndDetailLine()
    {
        CardSpec blank; // empty texts, no pictures: white cards
        for (int k = 0; k < 9; ++k)
            addCard(blank);
        PrintOptions o = options(8, 9);
        o.detail = true;
        PrintRun run = makeRun(o);
        ImagePageTarget printer(200, false);
        QCOMPARE(run.run(printer), PrintRun::Printed);
        const SheetLayout &layout = run.layout();
        const QSizeF unitsB = layout.pageUnits(PrintSide::B);
        const QImage &sideB = printer.jobs().at(0).at(1); // page 2: positions 1 to 4 filled
        const QImage &sideA = printer.jobs().at(1).at(1);
        for (int j = 1; j <= 4; ++j) {
            const QRectF grid = layout.gridRect(PrintSide::B, j);
            for (const QPointF &corner :
                 {grid.topLeft(), grid.topRight() - QPointF(1, 0), grid.bottomLeft() - QPointF(0, 1),
                  grid.bottomRight() - QPointF(1, 1)})
                QVERIFY(darkPixels(sideB, QRectF(corner, QSizeF(1, 1)), unitsB) > 0);
            // Inside the card, away from the corners, the page stays white.
            QCOMPARE(darkPixels(sideB, layout.cardRect(PrintSide::B, j), unitsB), 0);
        }
        // Empty places get no marks (the top edge of the row below the cards is the last row's).
        for (int j = 5; j <= 8; ++j)
            QCOMPARE(darkPixels(sideB, layout.gridRect(PrintSide::B, j).adjusted(0, 0.5, 0, 0), unitsB), 0);

        for (int j = 1; j <= 8; ++j) {
            const QPointF d = layout.detailPoint(j);
            QCOMPARE(darkPixels(sideA, QRectF(d.x(), d.y(), 40, 2), layout.pageUnits(PrintSide::A)) > 20,
                     j <= 4);
        }
        o.detail = false;
        PrintRun plain = makeRun(o);
        ImagePageTarget printer2(200, false);
        QCOMPARE(plain.run(printer2), PrintRun::Printed);
        QCOMPARE(
            darkPixels(printer2.jobs().at(1).at(0), QRectF(0, 0, 209, 296), layout.pageUnits(PrintSide::A)),
            0);
    }

    // Fifteen a page turns each side B card in its place: the picture's top half lies at the
    // bottom; eight a page does not.
    void sideBTurned_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<bool>("turned");
        QTest::newRow("eight") << 8 << false;
        QTest::newRow("fifteen") << 15 << true;
    }

    void sideBTurned()
    {
        QFETCH(int, perPage);
        QFETCH(bool, turned);
        const int set = appState().LibraryId();
        CardSpec spec;
        spec.ansPicture = writePicture(set, QStringLiteral("two.png"), QColor(255, 0, 0), QColor(0, 0, 255));
        spec.ansType = 4;
        addCard(spec);
        PrintOptions o = options(perPage, 1);
        o.sideA = false;
        PrintRun run = makeRun(o);
        ImagePageTarget printer(Dpi, false);
        QCOMPARE(run.run(printer), PrintRun::Printed);
        const QImage &page = printer.jobs().first().first();
        const QRectF card = run.layout().cardRect(PrintSide::B, 1);
        const double s = page.width() / 210.0;
        const QColor top = page.pixelColor(int(card.center().x() * s), int((card.top() + 8) * s));
        const QColor bottom = page.pixelColor(int(card.center().x() * s), int((card.bottom() - 8) * s));
        QCOMPARE(top.red() > top.blue(), !turned);
        QCOMPARE(bottom.blue() > bottom.red(), !turned);
    }

    // A photo far larger than its place is averaged down, not sampled: a fine checkerboard prints
    // as an even grey.
    void largePictureAveraged()
    {
        QImage board(3000, 2000, QImage::Format_RGB32);
        for (int y = 0; y < board.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(board.scanLine(y));
            for (int x = 0; x < board.width(); ++x)
                line[x] = (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
        const int set = appState().LibraryId();
        const QString path = MediaStore::filePath(set, MediaStore::Image, QStringLiteral("board.png"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(board.save(path));
        CardSideRenderer renderer;
        CardSideRenderer::Settings s;
        s.quality = 1;
        s.mark = false;
        const RenderedSide side = renderer.render(QString(), QStringLiteral("board.png"), 100, 1, set, s);
        QCOMPARE(side.picture.size(), QSize(400, 339));
        int lo = 255, hi = 0;
        for (int y = 40; y < 300; y += 7)
            for (int x = 40; x < 360; x += 7) {
                lo = qMin(lo, qGray(side.picture.pixel(x, y)));
                hi = qMax(hi, qGray(side.picture.pixel(x, y)));
            }
        QVERIFY2(lo > 100 && hi < 155, qPrintable(QStringLiteral("%1 to %2").arg(lo).arg(hi)));
    }

    // The pictures in the texts of a page, a PNG and a JPEG, are decoded side by side before its
    // cards are rendered, each once however many cards hold it, and printed; one wider than its
    // side too, for the place it takes there.
    void textPicturesReadAhead()
    {
        CopyGate gate;
        gate.open();
        const QByteArray png = flatPicture(QSize(2400, 1800), QColor(0, 0, 255));
        const QByteArray jpeg = flatPicture(QSize(2400, 1800), QColor(0, 200, 0), "JPEG");
        for (int k = 1; k <= 4; ++k) {
            CardSpec spec;
            // The fourth is wider than its side, and laid out at the side's width.
            spec.ansRtf =
                k == 2 ? blipRtf("jpeg", jpeg, QSize(2400, 1800), QSize(200, 150))
                       : blipRtf("png", png, QSize(2400, 1800), k == 4 ? QSize(1200, 900) : QSize(200, 150));
            addCard(spec);
        }
        PrintOptions o = options(8, 3);
        o.sideA = false;
        PrintRun run = makeRun(o);
        ImagePageTarget printer(Dpi, false);
        QCOMPARE(run.run(printer), PrintRun::Printed);
        QCOMPARE(gate.passes(), 0); // none was made card by card
        int blue = 0, green = 0;
        const QImage &page = printer.jobs().first().first();
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
                green += c.green() > 150 && c.red() < 60 && c.blue() < 60;
            }
        }
        QVERIFY2(blue > 0 && green > 0, qPrintable(QStringLiteral("%1 %2").arg(blue).arg(green)));
    }

    // A page's metafiles are drawn while the window goes on painting. One that cannot be drawn
    // leaves its place white and is not drawn again on the next page, nor at the next print.
    void metafilePictures()
    {
        const int set = appState().LibraryId();
        const auto write = [set](const QString &name, const QByteArray &bytes) {
            const QString path = MediaStore::filePath(set, MediaStore::Image, name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        QVERIFY(write(QStringLiteral("drawn.wmf"),
                      Metafiles::placeableWmf(200, 100, 96, Metafiles::wmfColours(200, 100))));
        QVERIFY(write(QStringLiteral("slow.wmf"), Metafiles::slowWmf()));
        for (int k = 1; k <= 9; ++k) {
            CardSpec spec;
            spec.ansPicture = k == 1 ? QStringLiteral("drawn.wmf") : QStringLiteral("slow.wmf");
            spec.ansType = 4;
            addCard(spec);
        }
        PrintOptions o = options(8, 9);
        o.sideA = false;
        const int runs = MetafileReader::drawerRuns();
        bool paintedMeanwhile = false;
        bool paintedBeforePageOne = false;
        QTimer::singleShot(0, [&] { paintedMeanwhile = true; });
        PrintRun run = makeRun(o);
        run.pageDone = [&](int page, int) {
            if (page == 1)
                paintedBeforePageOne = paintedMeanwhile;
            return true;
        };
        ImagePageTarget printer(Dpi, false);
        QCOMPARE(run.run(printer), PrintRun::Printed);
        QVERIFY(paintedBeforePageOne);
        QCOMPARE(MetafileReader::drawerRuns(), runs + 2);
        int red = 0;
        const QImage &page = printer.jobs().first().first();
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                red += page.pixelColor(x, y) == QColor(Qt::red);
        QVERIFY(red > 0);

        PrintRun again = makeRun(o);
        ImagePageTarget second(Dpi, false);
        QCOMPARE(again.run(second), PrintRun::Printed);
        QCOMPARE(MetafileReader::drawerRuns(), runs + 3);
    }

    // Cancelled after page 3 of 5: no further job follows. A page drawn straight onto the
    // printer goes with the job; a fifteen-a-page side B page, composed whole before it is sent,
    // is dropped.
    void cancelAfterPageThree_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<bool>("sideB");
        QTest::addColumn<int>("pagesSent");
        QTest::newRow("eight, side B") << 8 << true << 3;
        QTest::newRow("fifteen, side B") << 15 << true << 2;
        QTest::newRow("fifteen, side A only") << 15 << false << 3;
    }

    void cancelAfterPageThree()
    {
        QFETCH(int, perPage);
        QFETCH(bool, sideB);
        QFETCH(int, pagesSent);
        for (int k = 1; k <= 5 * perPage; ++k)
            addCard(CardSpec{});
        PrintOptions o = options(perPage, 5 * perPage);
        o.sideB = sideB;
        PrintRun run = makeRun(o);
        QCOMPARE(run.pages(), 5);
        int pauses = 0;
        run.pageDone = [](int page, int) { return page < 3; };
        run.betweenJobs = [&](bool) { return ++pauses > 0; };
        ImagePageTarget printer(20, false);
        QCOMPARE(run.run(printer), PrintRun::Cancelled);
        QCOMPARE(printer.jobs().size(), 1);
        QCOMPARE(printer.jobs().first().size(), pagesSent);
        QVERIFY(!printer.completed().first());
        QCOMPARE(pauses, 0);
    }

    // A file holds each sheet's side A page followed by its side B page; a cancelled one leaves
    // an earlier file of that name as it was and no new one.
    void pdfFile()
    {
        if (!havePdfRasteriser())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        for (int k = 1; k <= 9; ++k)
            addColouredCard(k);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cards.pdf"));
        {
            PrintRun run = makeRun(options(8, 9));
            PdfPageTarget pdf(path);
            QCOMPARE(run.run(pdf), PrintRun::Printed);
        }
        const QList<QImage> pages = rasterisePdf(path, Dpi);
        QCOMPARE(pages.size(), 4);
        const SheetLayout layout(8);
        QCOMPARE(cardOfColour(centre(pages.at(0), layout, PrintSide::A, 2), true, 9), 3);
        QCOMPARE(cardOfColour(centre(pages.at(1), layout, PrintSide::A, 2, true), false, 9), 3);
        QCOMPARE(cardOfColour(centre(pages.at(2), layout, PrintSide::A, 4), true, 9), 8);
        QCOMPARE(cardOfColour(centre(pages.at(3), layout, PrintSide::A, 4, true), false, 9), 8);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        {
            PrintRun run = makeRun(options(8, 9));
            run.pageDone = [](int, int) { return false; };
            PdfPageTarget pdf(path);
            QCOMPARE(run.run(pdf), PrintRun::Cancelled);
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), whole);
        file.close();
        {
            const QString other = dir.filePath(QStringLiteral("other.pdf"));
            PrintRun run = makeRun(options(8, 9));
            run.pageDone = [](int page, int) { return page < 2; };
            PdfPageTarget pdf(other);
            QCOMPARE(run.run(pdf), PrintRun::Cancelled);
            QVERIFY(!QFile::exists(other));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"cards.pdf"});
    }

    // A PDF file on a disk that fills at any point of it: either the whole new file, or a failed
    // print with the earlier file byte for byte and nothing else beside it.
    void pdfFileOnFullDisk_data() { SmallDisk::pointRows(); }

    void pdfFileOnFullDisk()
    {
        QFETCH(int, point);
        SKIP_WITHOUT_SMALL_DISK();
        for (int k = 1; k <= 9; ++k)
            addColouredCard(k);
        QTemporaryDir elsewhere;
        {
            PrintRun run = makeRun(options(8, 9));
            PdfPageTarget pdf(elsewhere.filePath(QStringLiteral("cards.pdf")));
            QCOMPARE(run.run(pdf), PrintRun::Printed);
        }
        const QMap<QString, QByteArray> reference = SmallDisk::tree(elsewhere.path());
        QTemporaryDir dir;
        SmallDisk::Mount disk(dir.path(), 8 << 20);
        QVERIFY(disk.isMounted());
        QFile earlier(dir.filePath(QStringLiteral("cards.pdf")));
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("an earlier print") > 0);
        earlier.close();
        const QMap<QString, QByteArray> before = SmallDisk::tree(dir.path());
        QVERIFY(disk.leaveRoom(SmallDisk::roomAt(SmallDisk::Point(point), SmallDisk::treeBytes(reference))));
        PrintRun run = makeRun(options(8, 9));
        PdfPageTarget pdf(dir.filePath(QStringLiteral("cards.pdf")));
        const PrintRun::Result result = run.run(pdf);
        // The file holds the moment it was made: as many bytes, not the same ones.
        if (point == SmallDisk::Enough)
            QCOMPARE(result, PrintRun::Printed);
        else if (point != SmallDisk::InsideLastChunk)
            QCOMPARE(result, PrintRun::Failed);
        const QString problem = SmallDisk::outcomeProblem(result == PrintRun::Printed, false, before,
                                                          reference, SmallDisk::tree(dir.path()));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A printer takes the side B job, then the side A job on the same printer after the pause.
    // (Here a printer that writes a file, so the second job replaces the first.)
    void printerTakesTwoJobs()
    {
        if (!havePdfRasteriser())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        for (int k = 1; k <= 9; ++k)
            addColouredCard(k);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printer.pdf"));
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFileName(path);
        PrinterPageTarget target(std::move(printer));
        QVERIFY(!target.bothSidesInOneJob());
        PrintRun run = makeRun(options(8, 9));
        QList<int> pagesAtPause;
        run.betweenJobs = [&](bool) {
            pagesAtPause << int(rasterisePdf(path, 20).size());
            return true;
        };
        QCOMPARE(run.run(target), PrintRun::Printed);
        QCOMPARE(pagesAtPause, QList<int>{2}); // side B was sent whole before the pause
        const QList<QImage> sideA = rasterisePdf(path, Dpi);
        QCOMPARE(sideA.size(), 2);
        QCOMPARE(cardOfColour(centre(sideA.at(1), run.layout(), PrintSide::A, 1), true, 9), 2);
    }

    // A printer lays the sheets out on the paper itself, as a file does, whatever margins it
    // reports: both roads put every card at the sheet's own millimetres.
    void printerKeepsTheFilesPlaces_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<double>("margin"); // millimetres; below 0 the toolkit's own
        QTest::newRow("8, the toolkit's margins") << 8 << -1.0;
        QTest::newRow("8, an office printer's") << 8 << 4.23;
        QTest::newRow("15, the toolkit's margins") << 15 << -1.0;
        QTest::newRow("15, an office printer's") << 15 << 4.23;
    }

    void printerKeepsTheFilesPlaces()
    {
        QFETCH(int, perPage);
        QFETCH(double, margin);
        if (!havePdfRasteriser())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        for (int k = 1; k <= perPage; ++k)
            addColouredCard(k);
        constexpr int PlacesDpi = 100; // a pixel is a quarter of a millimetre
        QTemporaryDir dir;

        const QString filePath = dir.filePath(QStringLiteral("file.pdf"));
        {
            PrintRun run = makeRun(options(perPage, perPage));
            PdfPageTarget file(filePath);
            QCOMPARE(run.run(file), PrintRun::Printed);
        }
        const QList<QImage> filePages = rasterisePdf(filePath, PlacesDpi); // side A, then side B
        QCOMPARE(filePages.size(), 2);

        const QString printerPath = dir.filePath(QStringLiteral("printer.pdf"));
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFileName(printerPath);
        if (margin >= 0)
            printer->setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
        QVERIFY(!printer->pageLayout().margins(QPageLayout::Millimeter).isNull());
        PrinterPageTarget target(std::move(printer));
        PrintRun run = makeRun(options(perPage, perPage));
        QList<QImage> printerPages; // side B's job is replaced by side A's in the file
        run.betweenJobs = [&](bool) {
            printerPages << rasterisePdf(printerPath, PlacesDpi);
            return true;
        };
        QCOMPARE(run.run(target), PrintRun::Printed);
        printerPages = rasterisePdf(printerPath, PlacesDpi) + printerPages;
        QCOMPARE(printerPages.size(), 2);

        for (const PrintSide side : {PrintSide::A, PrintSide::B}) {
            const int page = side == PrintSide::A ? 0 : 1;
            const bool a = side == PrintSide::A;
            const QList<QRectF> onFile = cardPlaces(filePages.at(page), a, perPage);
            const QList<QRectF> onPrinter = cardPlaces(printerPages.at(page), a, perPage);
            const QSizeF units = run.layout().pageUnits(side);
            for (int k = 1; k <= perPage; ++k) {
                const QRectF card = run.layout().cardRect(side, k);
                const QRectF sheet(card.left() * 210 / units.width(), card.top() * 297 / units.height(),
                                   card.width() * 210 / units.width(), card.height() * 297 / units.height());
                const QString where =
                    QStringLiteral("side %1, card %2: sheet %3, file %4, printer %5")
                        .arg(a ? 'A' : 'B')
                        .arg(k)
                        .arg(describe(sheet), describe(onFile.at(k - 1)), describe(onPrinter.at(k - 1)));
                // A picture keeps its proportions inside its card, centred.
                const QPointF off = onFile.at(k - 1).center() - sheet.center();
                QVERIFY2(qAbs(off.x()) < 0.4 && qAbs(off.y()) < 0.4, qPrintable(where));
                QVERIFY2(within(onPrinter.at(k - 1), onFile.at(k - 1), 0.3), qPrintable(where));
            }
        }
    }

private:
    std::unique_ptr<TestDataFolder> m_data;
};

QTEST_MAIN(TestPrintRun)
#include "tst_printrun.moc"
