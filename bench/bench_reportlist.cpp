// The report's card list on a large set and the changes to all of its cards ticked: loading the
// list (with its answer counts and tags), deleting, moving and renumbering every card.
// Arguments: cards (20,000) and history rows (500,000).
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "report/frmchart.h"
#include "report/reportlist.h"
#include "report/tickedcards.h"
#include "benchsets.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <tuple>
#include <benchmark/benchmark.h>

namespace {
int userId = 0;
int setId = 0;
int otherSetId = 0;
int cards = 20000;
int historyRows = 500000;

// Fills the set anew: cards with titles and delay lists, three tags on every fifth card, and
// answers spread over the cards.
void fillSet()
{
    const double now = SerialDate::now();
    Database::transact([&] {
        for (const char *table : {"flashcardhistory", "labelflashcard", "label", "flashcard"})
            Database::exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        Database::exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,testmod,boxnumber,"
                "lastaskdate,nextaskdate,disabled) SELECT ?, ?, i, printf('G%015d', i), 'card ' || "
                "(i * 7919 % ?), 'Day{0.083,2,4,8,16}', i % 12, ? - 3, ? + (i % 21) - 10, i % 53 = 0 "
                "FROM n"),
            {cards, userId, setId, cards, now, now});
        Database::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20) "
                           "INSERT INTO label(libraryid,labelname) SELECT ?, 'tag ' || i FROM n"),
            {setId});
        Database::exec(
            QStringLiteral("INSERT INTO labelflashcard(flashcardid,labelid,libraryid) "
                           "SELECT f.id, l.id, ? FROM flashcard f JOIN label l ON l.id % 7 = f.id % 7 "
                           "WHERE f.id % 5 = 0"),
            {setId});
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

QList<qint64> allCards()
{
    QList<qint64> ids;
    QSqlQuery q =
        Database::query(QStringLiteral("SELECT id FROM flashcard WHERE libraryid=? ORDER BY title"), {setId});
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

void BM_ReadList(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportList::read(setId, CardFilter(), true).rows.size());
}

// The whole view switch to the list, as the user sees it: read, rows handed to the view, the
// view laid out.
void BM_LoadListInWindow(benchmark::State &state)
{
    auto *w = new FrmChart;
    w->Timer1.stop();
    w->show();
    w->CmbChart->setCurrentIndex(2);
    for (auto _ : state) {
        w->LoadFlashCard(QStringLiteral(" order by flashcardnumber "));
        QCoreApplication::processEvents();
    }
    delete w;
}

void BM_SortList(benchmark::State &state)
{
    ReportList list;
    list.setRows(ReportList::read(setId, CardFilter(), true));
    int column = 0;
    for (auto _ : state) {
        list.clickColumn(column);
        column = (column + 1) % ReportList::Columns;
    }
}

template <typename Op> void onEveryCard(benchmark::State &state, Op op)
{
    for (auto _ : state) {
        state.PauseTiming();
        fillSet();
        const QList<qint64> ids = allCards();
        state.ResumeTiming();
        op(ids);
    }
}

void BM_DeleteAll(benchmark::State &state)
{
    onEveryCard(state, [](const QList<qint64> &ids) { TickedCards::deleteCards(ids, setId); });
}

void BM_MoveAll(benchmark::State &state)
{
    onEveryCard(state, [](const QList<qint64> &ids) {
        int moved = 0;
        TickedCards::moveOrCopy(ids, otherSetId, userId, true, &moved);
    });
}

void BM_RenumberAll(benchmark::State &state)
{
    onEveryCard(state, [](const QList<qint64> &ids) { TickedCards::renumber(ids, setId); });
}

void BM_SetBoxAll(benchmark::State &state)
{
    onEveryCard(state, [](const QList<qint64> &ids) { TickedCards::setBox(ids, 3, SerialDate::now()); });
}

void BM_AddTagAll(benchmark::State &state)
{
    onEveryCard(state, [](const QList<qint64> &ids) {
        const qint64 tag =
            Database::scalar(QStringLiteral("SELECT min(id) FROM label WHERE libraryid=?"), {setId})
                .toLongLong();
        TickedCards::addTags(ids, {tag, tag + 1}, setId);
    });
}

BENCHMARK(BM_ReadList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LoadListInWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortList)->Unit(benchmark::kMillisecond)->Iterations(22);
BENCHMARK(BM_DeleteAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MoveAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RenumberAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SetBoxAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AddTagAll)->Unit(benchmark::kMillisecond)->Iterations(2);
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
    if (Database::OpenDB() != 0)
        return 1;
    std::tie(userId, setId) = newBenchSet();
    otherSetId = AddLibrary(QStringLiteral("Other"), userId, QStringLiteral("Day{1}"), QString());
    std::printf("making %d cards and %d history rows...\n", cards, historyRows);
    std::fflush(stdout);
    fillSet();
    int benchArgc = 1;
    benchmark::Initialize(&benchArgc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::CloseDB(true);
    return 0;
}
