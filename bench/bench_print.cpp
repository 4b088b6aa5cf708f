// Printing 300 cards with pictures at quality 3 to a PDF file, both sides, eight and fifteen a
// page: each card's sides carry rich text (English and Persian) and a 640 x 480 photo-like
// picture taking part of the side. The counters are pages and cards a second; the target is 300
// cards in under 10 s.
#include "benchsets.h"
#include "cards/flashcardrecord.h"
#include "cards/mediastore.h"
#include "print/imagepagetarget.h"
#include "print/labellines.h"
#include "print/pdfpagetarget.h"
#include "print/printrun.h"
#include "print/printselection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {
constexpr int Cards = 300;
QString pdfPath;

const char *const SideA =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
    "{\\colortbl;\\red0\\green0\\blue160;}\\pard\\ltrpar\\qc\\cf1\\f0\\fs40 {\\b %1}\\par"
    "\\pard\\ltrpar\\f1\\fs24 (noun) a word to learn, with an example of its use.\\par}";
const char *const SideB = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\pard\\rtlpar\\qr\\f0\\fs32 "
                          "\\u1578?\\u1585?\\u1705? \\u1705?\\u1585?\\u1583?\\u1606? %1\\par"
                          "\\pard\\ltrpar\\fs22 to leave a place, thing or person, usually for ever.\\par}";

QImage photo(int seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 640, 480);
    g.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 200, 240));
    g.setColorAt(1, QColor::fromHsv(seed * 71 % 360, 255, 90));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect((seed * 13 + i * 97) % 600, (i * 53) % 440, 40, 40),
                   QColor::fromHsv(i * 9, 180, 200));
    return image;
}

void makeCards()
{
    const auto [user, set] = newBenchSet();
    for (int k = 1; k <= Cards; ++k) {
        FlashCardRecord c;
        c.userid = user;
        c.libraryid = set;
        c.qnrtext = QString::fromLatin1(SideA).arg(k);
        c.ansrtext = QString::fromLatin1(SideB).arg(k);
        c.qnImage = QStringLiteral("qn%1.jpg").arg(k);
        c.ansImage = QStringLiteral("ans%1.png").arg(k);
        c.qntype = 5;
        c.anstype = 5;
        c.mediapercenta = 60;
        c.mediapercentb = -40;
        const QString qn = MediaStore::filePath(set, MediaStore::Image, c.qnImage);
        QDir().mkpath(QFileInfo(qn).absolutePath());
        photo(k).save(qn, "JPG", 85);
        photo(k + 1000).save(MediaStore::filePath(set, MediaStore::Image, c.ansImage), "PNG");
        c.insert();
    }
}

void BM_PrintToPdf(benchmark::State &state)
{
    PrintOptions options;
    options.cardsPerPage = int(state.range(0));
    options.quality = 3;
    options.end = Cards;
    options.detail = true;
    int pages = 0;
    for (auto _ : state) {
        const QList<PrintCard> cards =
            PrintSelection::gather(options, appState().UserId(), appState().LibraryId(), SerialDate::today());
        PrintRun run(options, cards, 1, int(cards.size()), appState().LibraryId(),
                     DetailLine(true, QStringLiteral("Big"), QStringLiteral("bench")));
        PdfPageTarget pdf(pdfPath);
        if (run.run(pdf) != PrintRun::Printed)
            state.SkipWithError("the print failed");
        pages = 2 * run.pages();
    }
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cards/s"] = benchmark::Counter(Cards, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = double(QFileInfo(pdfPath).size()) / 1e6;
    // QUENDAL_BENCH_PDF names a folder that keeps the files, to look at the pages.
    if (const QString keep = qEnvironmentVariable("QUENDAL_BENCH_PDF"); !keep.isEmpty()) {
        const QString copy = QStringLiteral("%1/cards-%2.pdf").arg(keep).arg(options.cardsPerPage);
        QFile::remove(copy);
        QFile::copy(pdfPath, copy);
    }
}

// The same run drawn into page images of 50 dots an inch: the cost of rendering the card sides,
// without that of writing them into a PDF.
void BM_PrintToImages(benchmark::State &state)
{
    PrintOptions options;
    options.cardsPerPage = int(state.range(0));
    options.quality = 3;
    options.end = Cards;
    int pages = 0;
    for (auto _ : state) {
        const QList<PrintCard> cards =
            PrintSelection::gather(options, appState().UserId(), appState().LibraryId(), SerialDate::today());
        PrintRun run(options, cards, 1, int(cards.size()), appState().LibraryId(), QString());
        ImagePageTarget images(50, true);
        if (run.run(images) != PrintRun::Printed)
            state.SkipWithError("the print failed");
        pages = 2 * run.pages();
    }
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_PrintToPdf)->Arg(15)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PrintToImages)->Arg(15)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    pdfPath = dir.filePath(QStringLiteral("cards.pdf"));
    if (Database::OpenDB() != 0)
        return 1;
    makeCards();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::CloseDB(true);
    return 0;
}
