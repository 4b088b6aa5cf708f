// Loading a card side into a card view, as the study view does on every answer: the filler's
// property sets with their row reads and write-backs, the rich text load and read mode. The
// view's window is shown but no events run, so nothing is painted. Also the cost of making a view,
// and of marking other cards' titles in a side as it grows longer.
#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mediastore.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/settingsstore.h"
#include "platform/richtext/richtextbox.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
FlashCardRecord cards[2];

const char *const SideText =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\pard\\ltrpar\\f0\\fs28 {\\b abandon} (verb)\\par "
    "\\fs22 to leave a place, thing or person, usually for ever: {\\i They had to abandon the car and "
    "walk the rest of the way.} The match was abandoned because of rain.\\par "
    "\\pard\\rtlpar\\qr \\u1578?\\u1585?\\u1705? \\u1705?\\u1585?\\u1583?\\u1606?\\par}";

void makeCards()
{
    const int user = AddUser(QStringLiteral("bench"));
    appState().SetUserId(user);
    const int set =
        AddLibrary(QStringLiteral("Words"), user, QStringLiteral("Day{0.083,2,4,8,16}"), QString());
    appState().SetLibraryId(set);
    MediaStore::makeSetFolders(set);
    // Other cards of the user, so that a title lookup has rows to search.
    Database::transact([&] {
        Database::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5000) "
                           "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title) "
                           "SELECT ?, ?, i, printf('G%015d', i), 'word ' || i FROM n"),
            {user, set});
    });
    for (int i = 0; i < 2; ++i) {
        FlashCardRecord &c = cards[i];
        c.libraryid = set;
        c.userid = user;
        c.title = i == 0 ? QStringLiteral("abandon") : QStringLiteral("abate");
        c.qnrtext = QString::fromLatin1(SideText);
        c.ansrtext = QString::fromLatin1(SideText);
        c.qntype = 1;
        c.anstype = 5;
        c.mediapercenta = -30;
        c.mediapercentb = 70;
        c.insert();
    }
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    cards[1].ansImage = QStringLiteral("ansImage") + cards[1].guid + QStringLiteral(".jpg");
    picture.save(MediaStore::filePath(set, MediaStore::Image, cards[1].ansImage));
    Database::exec(QStringLiteral("UPDATE flashcard SET ansImage=? WHERE id=?"),
                   {cards[1].ansImage, cards[1].id});
}

// A card view in a shown host (the events are not run, so nothing is painted).
struct ShownView
{
    QWidget host;
    FlashCard view{&host};
    ShownView()
    {
        host.resize(620, 470);
        view.resize(600, 450);
        host.show();
    }
};

// Side A of two cards in turn, revealed silently, as the study view shows them, in a shown host
// (the events are not run, so nothing is painted).
void BM_LoadTextSide(benchmark::State &state, bool starWords)
{
    appState().StarWords = starWords;
    ShownView shown;
    FlashCard &view = shown.view;
    int n = 0;
    for (auto _ : state) {
        FlashCardSide side = cards[n++ % 2].side(0);
        side.reveal = true;
        side.silent = true;
        ShowFlashCardSide(view, side);
    }
    appState().StarWords = false;
}

// Side B with text and a 640 x 480 JPEG picture, its decoding included.
void BM_LoadPictureSide(benchmark::State &state)
{
    ShownView shown;
    FlashCard &view = shown.view;
    const FlashCardSide side = cards[1].side(1);
    for (auto _ : state)
        ShowFlashCardSide(view, side);
}

// A side of state.range(0) lines, each naming another card's title twice, shown with the titles
// marked, against the same side without the marks: the marks' cost by the side's length.
void BM_StarMarks(benchmark::State &state, bool starWords)
{
    static const bool stored = [] {
        FlashCardRecord other;
        other.libraryid = appState().LibraryId();
        other.userid = appState().UserId();
        other.title = QStringLiteral("lexicon");
        other.qnrtext = QString::fromLatin1(SideText);
        other.insert();
        return true;
    }();
    (void)stored;
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs22 ");
    for (int64_t i = 0; i < state.range(0); ++i)
        rtf += QStringLiteral("Line %1: the lexicon holds it, and the Lexicon says so.\\par ").arg(i);
    rtf += QLatin1Char('}');
    appState().StarWords = starWords;
    ShownView shown;
    FlashCard &view = shown.view;
    FlashCardSide side = cards[0].side(0);
    side.rtfText = rtf;
    side.reveal = true;
    side.silent = true;
    for (auto _ : state)
        ShowFlashCardSide(view, side);
    state.counters["lines"] = double(state.range(0));
    appState().StarWords = false;
}

// For comparison: the rich text box reading the same side (the platform's RTF reader and layout).
void BM_RichTextReadOnly(benchmark::State &state)
{
    RichTextBox box;
    box.resize(580, 300);
    const QString rtf = QString::fromLatin1(SideText);
    for (auto _ : state)
        box.setTextRTF(rtf);
}

void BM_MakeView(benchmark::State &state)
{
    for (auto _ : state) {
        FlashCard view;
        benchmark::DoNotOptimize(&view);
    }
}

BENCHMARK_CAPTURE(BM_LoadTextSide, plain, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadTextSide, card_links, true)->Unit(benchmark::kMicrosecond);
// Line counts doubling: the time should double with them.
void starMarkLines(benchmark::internal::Benchmark *b)
{
    for (const int lines : {375, 750, 1500, 3000, 6000})
        b->Arg(lines);
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_StarMarks, marked, true)->Apply(starMarkLines);
BENCHMARK_CAPTURE(BM_StarMarks, unmarked, false)->Apply(starMarkLines);
BENCHMARK(BM_LoadPictureSide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RichTextReadOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MakeView)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    if (Database::OpenDB() != 0)
        return 1;
    makeCards();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::CloseDB(true);
    return 0;
}
