// Metafiles drawn while the program's other threads are busy, metafiles at their bounds, and the
// study view while a card's metafile is slow to draw.
//
//   bench_metafiles busy [draws [converters|libraries]]   (default: 200 draws, both)
//   bench_metafiles bounds [repeats]   (default: 3 repeats)
//   bench_metafiles window [showings]  (default: 3 showings)
//   bench_metafiles sets [sets]        (default: 5 sets)
//
// bounds: draws, `repeats` times each, EMFs of 100, 200 and 1,000 texts written as glyph numbers
// (as office programs write them), WMFs at the bounds: one at the largest canvas, one of a few
// bytes claiming 29,341 by 32,767 pixels drawn with a pen 3,000 units wide, one of 20,000 fills of
// the whole canvas, bitmaps of 2 by 2 stretched over the canvas, clip art's small polygons; and
// EMFs of a few kilobytes asking for minutes of painting (fills of the canvas, wide lines, clips, a
// polygon of 8,000 corners). Prints for each how often each outcome came (its size, or why it was
// refused), and the median and the longest processor time the drawer took (its own and its
// keeper's), the median processor time of the thread that read it, and the median and the longest
// time on the clock.
//
// busy: draws an EMF with a text and a WMF in turn, `draws` times, once while two other threads
// open and close text converters (iconv_open) and once while they load and unload libraries (the
// toolkit's image plugins and the converter modules). Prints how many drawings failed and how
// many took over 5 s, and the longest.
//
// window: the study view on a set of three cards whose side A's picture is one WMF that runs to the
// drawing's time bound, so that the later showings show a picture shown before. Prints the
// longest time the window's thread was held (a timer of 5 ms that does not come in time) while the
// cards were shown, and how long each showing took to show its picture or the word that it cannot
// be shown.
//
// sets: the set view of a user whose `sets` sets each have a picture of its own that is a WMF running
// to the drawing's time bound. Prints the longest time the window's thread was held from the view's
// first listing until every drawing ended, then the same for a second listing, with the drawings
// each started.
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/picturerefusaltext.h"
#include "core/serialdate.h"
#include "library/library.h"
#include "platform/pictures/metafile.h"
#include "platform/pictures/picture.h"
#include "platform/widgets/prompt.h"
#include "study/quendal.h"
#include "benchsets.h"
#include "holdprobe.h"
#include "../tests/support/metafiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace Metafiles;

// --- busy ---------------------------------------------------------------------------------------

void busy(int draws, const QByteArray &only)
{
    const QByteArray emfWithText = emf(QRect(0, 0, 200, 100), emfColours(200, 100) + emfText(105, 5));
    const QByteArray wmf = placeableWmf(200, 100, 96, wmfColours(200, 100));
    for (const char *what : {"converters", "libraries"}) {
        if (!only.isEmpty() && only != what)
            continue;
        std::optional<BusyThreads> others(
            std::in_place,
            qstrcmp(what, "converters") == 0 ? BusyThreads::Converters : BusyThreads::Libraries, 2);
        int failed = 0;
        int slow = 0;
        double longest = 0;
        QElapsedTimer all;
        all.start();
        for (int i = 0; i < draws; ++i) {
            QElapsedTimer clock;
            clock.start();
            const QImage picture = PictureFromBytes(i % 2 ? wmf : emfWithText);
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            longest = std::max(longest, ms);
            if (picture.isNull())
                ++failed;
            if (ms > 5000)
                ++slow;
            if (ms > 5000 || picture.isNull()) {
                std::printf("  drawing %d: %s after %.0f ms\n", i + 1, picture.isNull() ? "failed" : "drawn",
                            ms);
                std::fflush(stdout);
            }
        }
        others.reset();
        std::printf(
            "other threads opening %-10s: %d of %d drawings failed, %d took over 5 s; longest %.0f ms, "
            "all %.1f s\n",
            what, failed, draws, slow, longest, double(all.elapsed()) / 1000);
        std::fflush(stdout);
    }
}

// --- bounds -------------------------------------------------------------------------------------

double processorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void bounds(int repeats)
{
    const QByteArray colours = emfColours(640, 400);
    const QRect square(0, 0, 4000, 4000);
    const QByteArray red = emfSolidBrush(1, 0x0000FF) + emfNullPen();
    QByteArray clips = red;
    for (int i = 0; i < 5000; ++i)
        clips += emfBox(30, QRect(i % 1000, i % 1000, 2000, 2000)) + emfBox(43, square);
    QByteArray lines = emfPen(5, 20);
    for (int i = 0; i < 200; ++i)
        lines += emfPoints(4, {QPoint(0, i * 20), QPoint(4000, 3999 - i * 20), QPoint(i * 20, 4000)});
    const QByteArray wmfCanvas = wmfRecord(0x020B, {0, 0}) + wmfRecord(0x020C, {4096, 4096});
    const QByteArray wmfRed = wmfSolidBrush(0x0000FF) + wmfSelect(0);
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"EMF of 100 texts as glyph numbers",
         emf(QRect(0, 0, 640, 400), colours + emfGlyphTexts(20, 20, 100))},
        {"EMF of 200 texts as glyph numbers",
         emf(QRect(0, 0, 640, 400), colours + emfGlyphTexts(20, 20, 200))},
        {"EMF of 1,000 texts as glyph numbers",
         emf(QRect(0, 0, 640, 400), colours + emfGlyphTexts(20, 20, 1000))},
        {"WMF at the canvas bound (30,000 by 30,000)",
         placeableWmf(30000, 30000, 96, wmfColours(30000, 30000))},
        {"WMF claiming 29,341 by 32,767, one line of a thick pen", thickPenWmf()},
        {"WMF of 20,000 fills of the canvas", slowWmf()},
        {"WMF of a 2 x 2 bitmap over the canvas, header of 32",
         placeableWmf(4096, 4096, 96, wmfCanvas + wmfClaimingBitmap(32, 2, 4096))},
        {"WMF of a 2 x 2 bitmap over the canvas",
         placeableWmf(4096, 4096, 96, wmfCanvas + wmfClaimingBitmap(40, 2, 4096))},
        {"WMF of 2,000 small polygons in one record",
         placeableWmf(4096, 4096, 96, wmfCanvas + wmfRed + wmfSmallShapes(4096, 2000, 8, 20))},
        {"WMF of 1,000 polygons twice as large in one record",
         placeableWmf(4096, 4096, 96, wmfCanvas + wmfRed + wmfSmallShapes(4096, 1000, 16, 40))},
        {"EMF of its canvas alone (4,000 x 4,000), one pen", emf(square, emfPen(5, 1))},
        {"EMF of 40 fills of the canvas", emf(square, red + emfBox(43, square).repeated(40))},
        {"EMF of 1,600 fills of the canvas", emf(square, red + emfBox(43, square).repeated(1600))},
        {"EMF of 2,000 fills of the canvas", emf(square, red + emfBox(43, square).repeated(2000))},
        {"EMF of a line of 2,000 points 40 wide over the canvas", emf(square, emfWideLine(4000, 2000, 40))},
        {"EMF of 200 long lines 20 wide", emf(square, lines)},
        {"EMF of 5,000 clip rectangles, each with a fill", emf(square, clips)},
        {"EMF of a polygon of 8,000 corners", emf(square, red + emfPoints(3, zigzag(4000, 4000, 8000)))},
    };
    std::printf("%-56s %-22s %10s %10s %10s %8s %8s\n", "metafile", "outcomes", "drawer", "longest", "reader",
                "clock", "longest");
    for (const auto &[name, bytes] : cases) {
        std::vector<double> drawer, reader, clock;
        std::map<QString, int> outcomes;
        for (int i = 0; i < repeats; ++i) {
            const double children = processorSeconds(RUSAGE_CHILDREN);
            const double thread = processorSeconds(RUSAGE_THREAD);
            QElapsedTimer elapsed;
            elapsed.start();
            PictureRefusal why = PictureRefusal::None;
            const QImage picture = PictureFromBytes(bytes, &why);
            clock.push_back(double(elapsed.nsecsElapsed()) / 1e9);
            reader.push_back(processorSeconds(RUSAGE_THREAD) - thread);
            drawer.push_back(processorSeconds(RUSAGE_CHILDREN) - children);
            static const char *const refusals[] = {"drawn",         "unreadable",     "damaged",
                                                   "too much work", "too many texts", "no drawer"};
            ++outcomes[picture.isNull()
                           ? QString::fromLatin1(refusals[int(why)])
                           : QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height())];
        }
        QStringList said;
        for (const auto &[outcome, count] : outcomes)
            said << QStringLiteral("%1 %2/%3").arg(outcome).arg(count).arg(repeats);
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const auto longest = [](const std::vector<double> &v) {
            return *std::max_element(v.begin(), v.end());
        };
        std::printf("%-56s %-22s %8.2f s %8.2f s %8.2f s %6.2f s %6.2f s\n", name,
                    qPrintable(said.join(", ")), median(drawer), longest(drawer), median(reader),
                    median(clock), longest(clock));
        std::fflush(stdout);
    }
}

// --- window -------------------------------------------------------------------------------------

void addSlowCards(int set, int count)
{
    const QByteArray slow = slowWmf();
    const QString name = QStringLiteral("slow.wmf");
    const QString path = MediaStore::filePath(set, MediaStore::Image, name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(slow) != slow.size())
        std::printf("could not write %s\n", qPrintable(path));
    for (int n = 1; n <= count; ++n) {
        Database::insert(
            QStringLiteral(
                "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,qnrtext,ansrtext,"
                "qnImage,qntype,anstype,boxnumber,nextaskdate,flashmod) "
                "VALUES(?,?,?,?,?,?,?,?,5,1,?,?,1)"),
            {appState().UserId(), set, n, QStringLiteral("GUIDSLOW") + QString(8, QChar(u'A' + n)),
             QStringLiteral("card %1").arg(n),
             QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs24 word %1\\par}").arg(n),
             QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs24 meaning %1\\par}").arg(n), name,
             10 - n, SerialDate::now() - 1});
    }
}

// Whether the view's picture place shows the picture or says that it cannot be shown.
bool pictureSettled(Quendal &view)
{
    const auto *image = view.FlashCard1->findChild<QLabel *>(QStringLiteral("Image1"));
    return image &&
           (!image->pixmap().isNull() || image->text() == PictureRefusalText(PictureRefusal::TooMuchWork));
}

void window(int showings)
{
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    if (Database::OpenDB() != 0)
        return;
    MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
    Prompt::setAnswerer([](const Prompt::Question &) -> QVariant { return 2; });
    const auto [user, set] = newBenchSet();
    addSlowCards(set, 3);
    Quendal view;
    appState().hostedView = &view;
    view.resize(1000, 700);
    view.show();

    // The window's thread is held for as long as a timer of 5 ms comes late.
    QElapsedTimer sinceTick;
    double longestHold = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestHold = std::max(longestHold, double(sinceTick.nsecsElapsed()) / 1e6 - 5);
        sinceTick.start();
    });
    sinceTick.start();
    probe.start();
    const auto runFor = [](int ms, const std::function<bool()> &done) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && !(done && done()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return double(clock.elapsed());
    };
    runFor(20000, [&] { return view.CardShown(); });
    std::vector<double> settled;
    for (int i = 0; i < showings && view.CardShown(); ++i) {
        settled.push_back(runFor(30000, [&] { return pictureSettled(view); }));
        view.FlashCard1->setShow(3);
        view.FlashCard2->setShow(3);
        runFor(300, {});
        view.cmdDontKnow_Click();
    }
    probe.stop();
    std::printf("%zu showings of a card whose WMF runs to the drawing bound: the window's thread held at "
                "most %.0f ms\n",
                settled.size(), longestHold);
    for (size_t i = 0; i < settled.size(); ++i)
        std::printf("  showing %zu: picture place settled after %.0f ms\n", i + 1, settled[i]);
}

// --- sets ---------------------------------------------------------------------------------------

void sets(int count)
{
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    if (Database::OpenDB() != 0)
        return;
    Prompt::setAnswerer([](const Prompt::Question &) -> QVariant { return 2; });
    const auto [user, first] = newBenchSet();
    for (int i = 0; i < count; ++i) {
        const int set = i == 0 ? first
                               : AddLibrary(QStringLiteral("Set %1").arg(i + 1), user,
                                            QStringLiteral("Day{0.083,2,4,8,16}"), QString());
        // Each set a picture of its own: the same bytes would be one drawing.
        const QByteArray slow = placeableWmf(8000, 8000, 96,
                                             wmfSolidBrush(0xFF + quint32(i)) + wmfSelect(0) +
                                                 wmfRectangle(0, 0, 8000, 8000).repeated(20000));
        Database::exec(QStringLiteral("UPDATE libraries SET icon=? WHERE id=?"), {slow, set});
    }
    // Long enough for every drawing to end, two or four at a time, each within its bound.
    const int settle = (count + 1) * (MetafileReader::MaxMilliseconds + 1500);
    HoldProbe probe;
    int runs = MetafileReader::drawerRuns();
    Library view;
    view.resize(900, 600);
    view.show();
    const double firstHold = probe.runFor(settle);
    std::printf("%d sets whose pictures are WMFs running to the drawing bound; the view's first listing: the "
                "window's thread held at most %.0f ms, %d drawings\n",
                count, firstHold, MetafileReader::drawerRuns() - runs);
    runs = MetafileReader::drawerRuns();
    const double secondHold = probe.runFor(settle, [&view] { view.SetLibraries(); });
    std::printf("a second listing: the window's thread held at most %.0f ms, %d drawings\n", secondHold,
                MetafileReader::drawerRuns() - runs);
}

} // namespace

int main(int argc, char **argv)
{
    // The toolkit's warnings about the metafiles' fonts are no figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtWarningMsg && type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("busy");
    if (mode == "busy") {
        busy(countArgument(argc, argv, 2, 200), argc > 3 ? QByteArray(argv[3]) : QByteArray());
    } else if (mode == "bounds") {
        bounds(countArgument(argc, argv, 2, 3));
    } else if (mode == "window") {
        window(countArgument(argc, argv, 2, 3));
    } else if (mode == "sets") {
        sets(countArgument(argc, argv, 2, 5));
    } else {
        std::printf(
            "bench_metafiles busy [draws [converters|libraries]] | bounds [repeats] | window [showings] | "
            "sets [sets]\n");
        return 2;
    }
    return 0;
}
