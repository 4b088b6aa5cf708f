// Box histograms of the group tree on a large set: 100,000 cards spread over boxes 0 to 10, some
// disabled, every card in one of 1,000 groups three levels deep. The study view redraws them after
// every answer, so the refresh must stay well under the 3 seconds between an answer and the next.
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmflash.h"
#include "core/settingsstore.h"
#include "library/ctlesson.h"
#include "library/grouphistogram.h"
#include "library/groupstore.h"
#include "benchsets.h"

#include <QApplication>
#include <QTemporaryDir>
#include <tuple>
#include <benchmark/benchmark.h>

namespace {
int setId = 0;
int userId = 0;

void makeSet()
{
    std::tie(userId, setId) = newBenchSet();
    // Another set of the same size, so that the links and cards of one set are not the whole tables.
    const int otherSet = AddLibrary(QStringLiteral("Other"), userId, QStringLiteral("Day{1}"), QString());
    Database::transact([&] {
        for (int set : {otherSet, setId}) {
            // Texts of a few hundred characters on both sides, as real cards carry.
            Database::exec(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
                    "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,qnrtext,ansrtext,"
                    "boxnumber,disabled,nextaskdate) "
                    "SELECT ?, ?, i, printf('G%015d', i), 'card ' || i, printf('%.300c', 'a'), "
                    "printf('%.400c', 'b'), i % 11, i % 97 = 0, 0 FROM n"),
                {userId, set});
            // Ten top-level groups of 100 groups each (three levels).
            const qint64 first = Database::scalar(QStringLiteral("SELECT coalesce(max(id),0)+1 FROM [group]"))
                                     .toLongLong();
            Database::exec(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
                    "INSERT INTO [group](id,libraryid,groupname,parentgroup,sortnumber) "
                    "SELECT ?+i-1, ?, 'group ' || i, CASE WHEN i <= 10 THEN NULL ELSE ?+(i-1)/10-1 END, i FROM n"),
                {first, set, first});
            Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) "
                                          "SELECT ? + (id * 7919) % 1000, id FROM flashcard WHERE libraryid=?"),
                           {first, set});
        }
    });
    // The program reads a database whose log has been written back, not one just filled in bulk.
    Database::exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// One answer: a card moves up a box.
void answerOne(int &i)
{
    i = (i + 7919) % 100000;
    Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=boxnumber % 10 + 1 WHERE libraryid=? AND "
                                  "flashcardnumber=?"),
                   {setId, i + 1});
}

void BM_CountHistograms(benchmark::State &state)
{
    for (auto _ : state) {
        const auto groups = GroupStore::groups(setId);
        benchmark::DoNotOptimize(GroupHistogram::count(setId, groups));
    }
}

void BM_SetPicAfterAnswer(benchmark::State &state)
{
    CTLesson tree;
    tree.setJustTree(true);
    tree.Load();
    int i = 0;
    int draws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        answerOne(i);
        state.ResumeTiming();
        tree.SetPic();
        draws += tree.lastIconDraws();
    }
    state.counters["icons drawn"] = benchmark::Counter(draws, benchmark::Counter::kAvgIterations);
}

void BM_SetPicUnchanged(benchmark::State &state)
{
    CTLesson tree;
    tree.setJustTree(true);
    tree.Load();
    for (auto _ : state)
        tree.SetPic();
}

void BM_LoadTree(benchmark::State &state)
{
    for (auto _ : state) {
        CTLesson tree;
        tree.Load();
    }
}

BENCHMARK(BM_CountHistograms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetPicAfterAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetPicUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    appState().ChartColors = FrmFlash::defaultChartColors();
    if (Database::OpenDB() != 0)
        return 1;
    makeSet();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::CloseDB(true);
    return 0;
}
