// Cards from spreadsheet cells and the re-formatting of a set: 30,000 clipboard rows (side A,
// side B and an attribute cell with a group and tags, no media) read through the spreadsheet
// window, formatted and inserted; then every card of a 30,000-card set re-formatted. The counter
// "rows/s" ("cards/s") is the rate of each step; "Whole" is the reading and the insert together.
// Two sheets of one card each test the reading of large cells: 29,999 continuation lines under one
// row (30,000 lines, the most a copy may hold), and an attribute cell of 1 MB of "textaudiosidea",
// each read by the window and then inserted.
#include "authoring/fontreformat.h"
#include "authoring/frmaddexcel.h"
#include "authoring/sheetattributes.h"
#include "authoring/sheetinsert.h"
#include "core/appstate.h"
#include "core/database.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"

#include "benchsets.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr int Rows = 30000;

void putOnClipboard(const QString &tsv)
{
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(SheetReader::CalcTsvType), tsv.toUtf8());
    QApplication::clipboard()->setMimeData(mime);
}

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
    putOnClipboard(tsv);
}

QString continuationLines(int lines)
{
    QString tsv = QStringLiteral("word\tfirst meaning\n");
    for (int i = 1; i < lines; ++i)
        tsv += QStringLiteral("\tmeaning %1\n").arg(i);
    return tsv;
}

// An attribute cell of about this many bytes of "textaudiosidea" repeated.
QString longAttributes(qsizetype bytes)
{
    return QStringLiteral("textaudiosidea").repeated(bytes / 14);
}

QString longAttributeCell(qsizetype bytes)
{
    return QStringLiteral("word\tmeaning\t") + longAttributes(bytes) + QStringLiteral("\n");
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

// One row read by the window and then inserted; the clipboard is set again for the sheet of 30,000
// rows afterwards.
void readAndInsertOne(benchmark::State &state, const QString &tsv, int round)
{
    putOnClipboard(tsv);
    for (auto _ : state) {
        if (readSheet().size() != 1)
            state.SkipWithError("the row was not read");
    }
    const QList<SheetRow> rows = readSheet();
    newSet(round);
    QElapsedTimer clock;
    clock.start();
    if (SheetInsert::insert(rows, {}).added != 1)
        state.SkipWithError("the card was not added");
    state.counters["insert ms"] = double(clock.elapsed());
    putSheetOnClipboard();
}

void BM_ContinuationLines(benchmark::State &state)
{
    readAndInsertOne(state, continuationLines(int(state.range(0))), 1000 + int(state.range(0)));
}

void BM_LongAttributeCell(benchmark::State &state)
{
    readAndInsertOne(state, longAttributeCell(state.range(0)), 2000 + int(state.range(0) / 1024));
}

// What the insert reads from a 1 MB attribute cell: every item, the answers and the clips of both sides.
void BM_LongAttributeItems(benchmark::State &state)
{
    const QString cell = longAttributes(state.range(0));
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            benchmark::DoNotOptimize(SheetAttributes::clips(cell, side));
            for (auto key : {SheetAttributes::Image, SheetAttributes::Audio, SheetAttributes::Video,
                             SheetAttributes::Group, SheetAttributes::Tag})
                benchmark::DoNotOptimize(SheetAttributes::item(cell, key, side));
        }
        benchmark::DoNotOptimize(SheetAttributes::answers(cell));
    }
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

// A quarter and a half of the most lines, to show the time grows in proportion.
BENCHMARK(BM_ContinuationLines)
    ->Arg(SheetReader::MaxLines / 4)
    ->Arg(SheetReader::MaxLines / 2)
    ->Arg(SheetReader::MaxLines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_LongAttributeCell)
    ->RangeMultiplier(2)
    ->Range(256 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_LongAttributeItems)
    ->RangeMultiplier(2)
    ->Range(256 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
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
