// Cards from spreadsheet cells and the re-formatting of a set: 30,000 clipboard rows (side A,
// side B and an attribute cell with a group and tags, no media) read through the spreadsheet
// window, formatted and inserted; then every card of a 30,000-card set re-formatted. The counter
// "rows/s" ("cards/s") is the rate of each step; "Whole" is the reading and the insert together.
#include "authoring/fontreformat.h"
#include "authoring/frmaddexcel.h"
#include "authoring/sheetinsert.h"
#include "core/appstate.h"
#include "core/database.h"
#include "platform/prompt.h"
#include "platform/richtextbox.h"

#include "benchsets.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr int Rows = 30000;

void putSheetOnClipboard()
{
    QString tsv;
    tsv.reserve(Rows * 80);
    for (int i = 1; i <= Rows; ++i) {
        tsv += QStringLiteral(
                   "word %1\tmeaning of word %1\tgroupsidea:=\"unit %2\\lesson %3\" tagsidea:=\"tag %4\"\n")
                   .arg(i)
                   .arg(i % 10)
                   .arg(i % 100)
                   .arg(i % 20);
    }
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(SheetReader::CalcTsvType), tsv.toUtf8());
    QApplication::clipboard()->setMimeData(mime);
}

// The window's first pass: the rows read, made rich text and formatted.
QList<SheetRow> readSheet()
{
    FrmAddExcel w;
    w.Timer1.stop();
    Prompt::queueAnswers({1});
    w.Timer1_Timer();
    return w.SheetRows;
}

int newSet(int round)
{
    const int set = AddLibrary(QStringLiteral("Sheet %1").arg(round), appState().UserId(),
                               QStringLiteral("Day{0.083,2,4,8,16}"), QString());
    appState().SetLibraryId(set);
    return set;
}

void BM_Read(benchmark::State &state)
{
    for (auto _ : state) {
        if (readSheet().size() != Rows)
            state.SkipWithError("rows were lost");
    }
    state.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Insert(benchmark::State &state)
{
    const QList<SheetRow> rows = readSheet();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        newSet(++round);
        state.ResumeTiming();
        if (SheetInsert::insert(rows, {}).added != Rows)
            state.SkipWithError("cards were lost");
    }
    state.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Whole(benchmark::State &state)
{
    int round = 100;
    for (auto _ : state) {
        state.PauseTiming();
        newSet(++round);
        state.ResumeTiming();
        if (SheetInsert::insert(readSheet(), {}).added != Rows)
            state.SkipWithError("cards were lost");
    }
    state.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

// Bold Tahoma 16 on both whole sides of every card of the last set inserted.
void BM_Reformat(benchmark::State &state)
{
    FontChoices c;
    c.formats.font = QStringLiteral("Tahoma");
    c.formats.size = 16;
    c.formats.bold = true;
    c.sideA = true;
    c.sideB = true;
    RichTextBox a, b;
    for (auto _ : state) {
        const FontReformat::Result r = FontReformat::run(c, a, b);
        if (!r.outcome.stored || r.cards != Rows)
            state.SkipWithError("the set was not re-formatted");
    }
    state.counters["cards/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Insert)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Whole)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Reformat)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    if (Database::OpenDB() != 0)
        return 1;
    newBenchSet();
    putSheetOnClipboard();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::CloseDB(true);
    return 0;
}
