// The report window's refresh on a large set: the box chart and the box bar, and the thirty-day
// progress chart, rebuilt every four seconds on the user-interface thread while the user studies.
// Arguments: cards (20,000) and history rows (500,000), the answers spread over two years; the set
// has 1,000 groups. Each "after answer" step first answers one card as the study does.
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmflash.h"
#include "core/serialdate.h"
#include "report/frmchart.h"
#include "report/reportcounts.h"
#include "benchsets.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <tuple>
#include <benchmark/benchmark.h>

namespace {
int setId = 0;
int cards = 20000;
int historyRows = 500000;

void makeSet()
{
    int user = 0;
    std::tie(user, setId) = newBenchSet();
    const double now = SerialDate::now();
    std::printf("making %d cards, %d history rows over two years, 1,000 groups...\n", cards, historyRows);
    std::fflush(stdout);
    Database::transact([&] {
        Database::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                           "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,boxnumber,"
                           "nextaskdate,disabled) SELECT ?, ?, i, printf('G%015d', i), i % 12, "
                           "? + (i % 21) - 10 + (i % 97) / 97.0, i % 53 = 0 FROM n"),
            {cards, user, setId, now});
        Database::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
                           "INSERT INTO [group](libraryid,groupname,parentgroup,sortnumber) "
                           "SELECT ?, 'group ' || i, NULL, i FROM n"),
            {setId});
        Database::exec(
            QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) SELECT "
                           "(SELECT min(id) FROM [group] WHERE libraryid=?) + (id * 7919) % 1000, id "
                           "FROM flashcard WHERE libraryid=?"),
            {setId, setId});
        // Answers in time order (ids rise with the dates), over the last 730 days.
        Database::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                           "INSERT INTO flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid) "
                           "SELECT (SELECT min(id) FROM flashcard WHERE libraryid=?) + (i * 7919) % ?, "
                           "1 + (i * 31) % 9, ? - 730 + 730.0 * i / ?, (i % 7 = 0) + (i % 101 = 0), ? "
                           "FROM n"),
            {historyRows, setId, cards, now, historyRows, setId});
    });
    Database::exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// One answer as the study gives it: the card moves and a history row is written.
void answerOne(int &i)
{
    i = (i + 7919) % cards;
    Database::transact([&] {
        Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=boxnumber % 9 + 1, nextaskdate=? "
                                      "WHERE libraryid=? AND flashcardnumber=?"),
                       {SerialDate::now() + 2, setId, i + 1});
        Database::exec(
            QStringLiteral("INSERT INTO flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid) "
                           "SELECT id, boxnumber, ?, 0, libraryid FROM flashcard WHERE libraryid=? AND "
                           "flashcardnumber=?"),
            {SerialDate::now(), setId, i + 1});
    });
}

// The refresh as the issue first describes it: the box chart's two grouped queries, the bar's
// thirteen counts, and for each of the thirty days a latest-answer query and nine count queries
// over its id list. Kept as the figure to compare with.
void statementByStatementRefresh()
{
    const QString set = QString::number(setId);
    const double now = SerialDate::now();
    for (const char *tail : {"", " and nextaskdate<?"}) {
        QSqlQuery q =
            Database::query(QStringLiteral("select boxnumber, count(boxnumber) from flashcard where "
                                           "disabled=0 and libraryid=") +
                                set + QLatin1String(tail) + QStringLiteral(" group by boxnumber"),
                            *tail ? QVariantList{now} : QVariantList{});
        while (q.next())
            benchmark::DoNotOptimize(q.value(1).toInt());
    }
    for (int k = -2; k <= 10; ++k) {
        const QString tail = k == -2 ? QString()
                             : k == -1
                                 ? QStringLiteral(" and disabled=1")
                                 : QStringLiteral(" and disabled=0 and boxnumber=") + QString::number(k);
        benchmark::DoNotOptimize(Database::scalar(
            QStringLiteral("select count(id) from flashcard where libraryid=") + set + tail));
    }
    const double today = SerialDate::today();
    for (int d = 0; d < 30; ++d) {
        QSqlQuery q =
            Database::query(QStringLiteral("select max(id) from flashcardhistory where answer<2 and "
                                           "libraryid=? and askdate<? group by flashcardid"),
                            {setId, today - d + 1});
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        const QString list = ids.isEmpty() ? QStringLiteral("(0)") : QLatin1Char('(') + ids.join(',') + ')';
        for (int i = 0; i <= 8; ++i)
            benchmark::DoNotOptimize(
                Database::scalar(QStringLiteral("select count(id) from flashcardhistory where boxnumber>=") +
                                 QString::number(i) + (i > 0 ? QStringLiteral(" and answer=0 ") : QString()) +
                                 QStringLiteral(" and id in ") + list));
    }
}

FrmChart *openOn(int view)
{
    auto *w = new FrmChart;
    w->Timer1.stop();
    w->CmbChart->setCurrentIndex(view);
    w->CmbChart_Click();
    return w;
}

// One timer refresh after an answer, in view 0 (box chart) or 1 (progress chart), with the bar.
void BM_ChartAfterAnswer(benchmark::State &state)
{
    FrmChart *w = openOn(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        answerOne(i);
        state.ResumeTiming();
        w->Timer1_Timer();
    }
    delete w;
}

// The numbers of both charts and the bar after an answer, without drawing.
void BM_BothChartsDataAfterAnswer(benchmark::State &state)
{
    ProgressCounts progress;
    progress.read(setId, 0, SerialDate::today());
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        answerOne(i);
        state.ResumeTiming();
        benchmark::DoNotOptimize(BoxCounts::read(setId, CardFilter(), SerialDate::now()));
        benchmark::DoNotOptimize(progress.read(setId, 0, SerialDate::today()));
    }
}

// The same with the answers older than the thirty days read again (the first load, a new day).
void BM_BothChartsDataFirstLoad(benchmark::State &state)
{
    ProgressCounts progress;
    for (auto _ : state) {
        progress.clear();
        benchmark::DoNotOptimize(BoxCounts::read(setId, CardFilter(), SerialDate::now()));
        benchmark::DoNotOptimize(progress.read(setId, 0, SerialDate::today()));
    }
}

void BM_RefreshUnchanged(benchmark::State &state)
{
    FrmChart *w = openOn(1);
    for (auto _ : state)
        w->Timer1_Timer();
    delete w;
}

void BM_OpenWindow(benchmark::State &state)
{
    for (auto _ : state)
        delete openOn(0);
}

void BM_StatementByStatement(benchmark::State &state)
{
    if (qEnvironmentVariableIsEmpty("QUENDAL_BENCH_BEFORE")) {
        state.SkipWithError("set QUENDAL_BENCH_BEFORE to time it (about a minute)");
        return;
    }
    for (auto _ : state)
        statementByStatementRefresh();
}

BENCHMARK(BM_ChartAfterAnswer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_BothChartsDataAfterAnswer)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_BothChartsDataFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StatementByStatement)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cards = std::max(1000, countArgument(argc, argv, 1, cards));
    historyRows = countArgument(argc, argv, 2, historyRows);
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    appState().ChartColors = FrmFlash::defaultChartColors();
    if (Database::OpenDB() != 0)
        return 1;
    makeSet();
    int benchArgc = 1;
    benchmark::Initialize(&benchArgc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::CloseDB(true);
    return 0;
}
