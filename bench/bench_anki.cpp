// The Anki package: 1,000 cards of rich text (English and Persian) drawn as pictures at quality 1
// (target under 20 s), and 300 cards with a 640 x 480 picture and a recording on each side,
// pictures at quality 2. With BENCH_ANKI_PICTURES naming a folder of pictures (bench_pictures
// makes one), also 24 cards with two of them each, one a side (target under 1 GB at the peak). Each run
// gathers the cards, draws and writes every side, makes the collection and zips the package. The counters are
// cards a second and the package's size.
//
// BM_AnkiSidePictures: 100 and 500 cards whose side B has a small picture of its own, each card
// another, as a WMF or as a PNG of the same size; the run as the window makes it (the pictures
// judged, then the passes, the collection and the package). The counters are the seconds and the
// metafile drawer's runs. The drawer is the one built beside bench/ unless QUENDAL_METAFILE_DRAWER
// names another.
#include "benchsets.h"
#include "cards/flashcardrecord.h"
#include "cards/mediastore.h"
#include "export/ankiexport.h"
#include "platform/pictures/metafile.h"
#include "platform/files/pathutils.h"
#include "print/printselection.h"
#include "../tests/support/metafiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <optional>

namespace {
QString packagePath;
// Each set belongs to a user of its own.
struct BenchSet
{
    int user = 0;
    int set = 0;
};
BenchSet textSet;
BenchSet mediaSet;
BenchSet bigSet;

// Card k of the set, with its two sides' texts and a GUID.
FlashCardRecord benchCard(int user, int set, int k);

const char *const SideA =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
    "{\\colortbl;\\red0\\green0\\blue160;}\\pard\\ltrpar\\qc\\cf1\\f0\\fs40 {\\b %1}\\par"
    "\\pard\\ltrpar\\f1\\fs21 (noun) a word to learn, with an example of its use.\\par}";
const char *const SideB = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\pard\\rtlpar\\qr\\f0\\fs32 "
                          "\\u1578?\\u1585?\\u1705? \\u1705?\\u1585?\\u1583?\\u1606? %1\\par"
                          "\\pard\\ltrpar\\fs22 to leave a place, thing or person, usually for ever.\\par}";

// 24 cards, each side with one of the pictures in folder, in turn.
BenchSet makeBigPictureSet(const QString &folder)
{
    const QFileInfoList pictures = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    if (pictures.isEmpty())
        return {};
    const auto [user, set] = newBenchSet();
    for (int k = 1; k <= 24; ++k) {
        FlashCardRecord c = benchCard(user, set, k);
        c.qntype = 5;
        c.anstype = 5;
        for (int side = 0; side < 2; ++side) {
            const QFileInfo &from = pictures.at((2 * k + side) % pictures.size());
            const QString name = QStringLiteral("big%1%2.%3").arg(k).arg(side).arg(from.suffix());
            const QString path = MediaStore::filePath(set, MediaStore::Image, name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile::copy(from.filePath(), path);
            (side == 0 ? c.qnImage : c.ansImage) = name;
        }
        c.insert();
    }
    return {user, set};
}

FlashCardRecord benchCard(int user, int set, int k)
{
    FlashCardRecord c;
    c.userid = user;
    c.libraryid = set;
    c.qnrtext = QString::fromLatin1(SideA).arg(k);
    c.ansrtext = QString::fromLatin1(SideB).arg(k);
    c.guid = NewGuid();
    return c;
}

QImage photo(int seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 640, 480);
    g.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 200, 240));
    g.setColorAt(1, QColor::fromHsv(seed * 71 % 360, 255, 90));
    p.fillRect(image.rect(), g);
    return image;
}

BenchSet makeSet(int cards, bool media)
{
    const auto [user, set] = newBenchSet();
    const QByteArray clip(20000, 'm');
    for (int k = 1; k <= cards; ++k) {
        FlashCardRecord c = benchCard(user, set, k);
        if (media) {
            c.qnImage = QStringLiteral("qn%1.jpg").arg(k);
            c.ansImage = QStringLiteral("ans%1.png").arg(k);
            c.qntype = 5;
            c.anstype = 5;
            const QString qn = MediaStore::filePath(set, MediaStore::Image, c.qnImage);
            QDir().mkpath(QFileInfo(qn).absolutePath());
            photo(k).save(qn, "JPG", 85);
            photo(k + 1000).save(MediaStore::filePath(set, MediaStore::Image, c.ansImage), "PNG");
            for (const QString &side : {QStringLiteral("qnaudio"), QStringLiteral("ansaudio")}) {
                const QString name = side + c.guid + QStringLiteral(".mp3");
                const QString path = MediaStore::filePath(set, MediaStore::Audio, name);
                QDir().mkpath(QFileInfo(path).absolutePath());
                QFile f(path);
                if (f.open(QIODevice::WriteOnly))
                    f.write(clip);
                (side.startsWith(QLatin1String("qn")) ? c.qnaudio : c.ansaudio) = name;
            }
        }
        c.insert();
    }
    return {user, set};
}

void BM_AnkiPackage(benchmark::State &state)
{
    const bool media = state.range(0) != 0;
    const BenchSet &chosen = state.range(0) == 2 ? bigSet : (media ? mediaSet : textSet);
    if (chosen.set == 0) {
        state.SkipWithError("no pictures named by BENCH_ANKI_PICTURES");
        return;
    }
    const int set = chosen.set;
    appState().SetUserId(chosen.user);
    appState().SetLibraryId(set);
    PrintOptions o;
    o.plainTexts = true;
    o.removeEnters = true;
    AnkiExport::Options options;
    options.quality = media ? 2 : 1;
    options.audioA = media;
    options.audioB = media;
    int cards = 0;
    // Seconds spent in each step of the last run.
    double gathering = 0, sides = 0, collection = 0, zipping = 0;
    for (auto _ : state) {
        QTemporaryDir scratch;
        QElapsedTimer step;
        step.start();
        QList<PrintCard> gathered = PrintSelection::gather(o, appState().UserId(), set, SerialDate::today());
        gathering = double(step.restart()) / 1000;
        cards = int(gathered.size());
        if (cards == 0) {
            state.SkipWithError("no card was gathered");
            break;
        }
        AnkiExport run(options, std::move(gathered), 1, cards, set, scratch.path());
        QFile::remove(packagePath);
        bool ok = run.renderSides() == AnkiExport::Done;
        sides = double(step.restart()) / 1000;
        ok = ok && run.writeCollection(QStringLiteral("Big"), QDateTime::currentDateTime());
        collection = double(step.restart()) / 1000;
        ok = ok && run.writePackage(packagePath);
        zipping = double(step.restart()) / 1000;
        if (!ok)
            state.SkipWithError("the export failed");
    }
    state.counters["gather_s"] = gathering;
    state.counters["sides_s"] = sides;
    state.counters["collection_s"] = collection;
    state.counters["zip_s"] = zipping;
    state.counters["cards/s"] = benchmark::Counter(cards, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = double(QFileInfo(packagePath).size()) / 1e6;
    state.counters["peak_MB"] = double(peakMegabytes());
}

// Sets of 100 and 500 cards with a small WMF, or PNG, on side B: by card count, then kind.
std::map<std::pair<int, bool>, BenchSet> sidePictureSets;

BenchSet makeSidePictureSet(int cards, bool metafiles)
{
    const auto [user, set] = newBenchSet();
    for (int k = 1; k <= cards; ++k) {
        FlashCardRecord c = benchCard(user, set, k);
        const int width = 120 + k % 64;
        c.ansImage = QStringLiteral("side%1.%2").arg(k).arg(metafiles ? "wmf" : "png");
        c.anstype = 5;
        const QString path = MediaStore::filePath(set, MediaStore::Image, c.ansImage);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (metafiles) {
            QFile f(path);
            const QByteArray wmf = Metafiles::placeableWmf(width, 90, 96, Metafiles::wmfColours(width, 90));
            if (!f.open(QIODevice::WriteOnly) || f.write(wmf) != wmf.size())
                return {};
        } else {
            QImage picture(width, 90, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(k * 37 % 360, 200, 220));
            if (!picture.save(path, "PNG"))
                return {};
        }
        c.insert();
    }
    return {user, set};
}

void BM_AnkiSidePictures(benchmark::State &state)
{
    const BenchSet &chosen = sidePictureSets[{int(state.range(0)), state.range(1) != 0}];
    if (chosen.set == 0) {
        state.SkipWithError("the set was not made");
        return;
    }
    appState().SetUserId(chosen.user);
    appState().SetLibraryId(chosen.set);
    PrintOptions o;
    o.plainTexts = true;
    o.removeEnters = true;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir scratch;
        QList<PrintCard> gathered =
            PrintSelection::gather(o, appState().UserId(), chosen.set, SerialDate::today());
        const int cards = int(gathered.size());
        const int before = MetafileReader::drawerRuns();
        AnkiExport run(AnkiExport::Options(), std::move(gathered), 1, cards, chosen.set, scratch.path());
        QFile::remove(packagePath);
        const std::optional<QStringList> unreadable = run.unreadablePictures();
        bool ok = unreadable && unreadable->isEmpty() && run.renderSides() == AnkiExport::Done;
        ok = ok && run.writeCollection(QStringLiteral("Big"), QDateTime::currentDateTime());
        ok = ok && run.writePackage(packagePath);
        runs = MetafileReader::drawerRuns() - before;
        if (!ok)
            state.SkipWithError("the export failed");
    }
    state.counters["drawer_runs"] = runs;
    state.counters["MB"] = double(QFileInfo(packagePath).size()) / 1e6;
}

BENCHMARK(BM_AnkiSidePictures)
    ->ArgsProduct({{100, 500}, {0, 1}})
    ->ArgNames({"cards", "wmf"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK(BM_AnkiPackage)->Arg(0)->Arg(1)->Arg(2)->ArgName("media")->Unit(benchmark::kSecond)->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    packagePath = dir.filePath(QStringLiteral("cards.apkg"));
    if (Database::OpenDB() != 0)
        return 1;
    if (qEnvironmentVariableIsEmpty("QUENDAL_METAFILE_DRAWER"))
        qputenv("QUENDAL_METAFILE_DRAWER",
                QFile::encodeName(app.applicationDirPath() + "/../bin/drawmetafile"));
    for (const int cards : {100, 500})
        for (const bool metafiles : {false, true})
            sidePictureSets[{cards, metafiles}] = makeSidePictureSet(cards, metafiles);
    textSet = makeSet(1000, false);
    mediaSet = makeSet(300, true);
    if (!qEnvironmentVariableIsEmpty("BENCH_ANKI_PICTURES"))
        bigSet = makeBigPictureSet(qEnvironmentVariable("BENCH_ANKI_PICTURES"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::CloseDB(true);
    return 0;
}
