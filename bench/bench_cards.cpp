// Due count and first due card of the study on a large set: 100,000 cards (half of them due),
// a group tree of 1,000 groups holding every card, and 50,000 tag links.
#include "cards/cardselection.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "benchsets.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <tuple>
#include <benchmark/benchmark.h>

namespace {
int setId = 0;
int userId = 0;

void makeSet()
{
    std::tie(userId, setId) = newBenchSet();
    const double now = SerialDate::now();
    Database::transact([&] {
        // Boxes 1 to 10, in each box even cards due in the past and odd cards in the future.
        Database::exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
                "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,boxnumber,nextaskdate) "
                "SELECT ?, ?, i, printf('G%015d', i), 'card ' || i, 1 + (i / 2) % 10, "
                "CASE WHEN i % 2 = 0 THEN ? - 1 - (i % 7) ELSE ? + 1 + (i % 7) END FROM n"),
            {userId, setId, now, now});
        // Ten top-level groups of 100 groups each (three levels), sorted among their siblings.
        Database::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
                           "INSERT INTO [group](id,libraryid,groupname,parentgroup,sortnumber) "
                           "SELECT i, ?, 'group ' || i, CASE WHEN i <= 10 THEN NULL ELSE (i - 1) / 10 END, "
                           "1 + (i - 1) % 10 FROM n"),
            {setId});
        Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) "
                                      "SELECT 1 + (id * 7919) % 1000, id FROM flashcard WHERE libraryid=?"),
                       {setId});
        Database::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<50) "
                           "INSERT INTO label(id,libraryid,labelname) SELECT i, ?, 'tag ' || i FROM n"),
            {setId});
        Database::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<50000) "
                           "INSERT INTO labelflashcard(libraryid,flashcardid,labelid) "
                           "SELECT ?, 1 + (i * 104729) % 100000, 1 + i % 50 FROM n"),
            {setId});
    });
}

void setFilter(int group, const QString &tags)
{
    appState().SetActiveGroup(group);
    appState().SetActiveLabel(tags);
}

void BM_CountDueCards(benchmark::State &state, int group, QString tags)
{
    setFilter(group, tags);
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = CountDueCards(setId));
    state.counters["due"] = n;
}

BENCHMARK_CAPTURE(BM_CountDueCards, no_filter, 0, QString())->Unit(benchmark::kMillisecond);
// Group 3 is a top-level group with about a tenth of the tree below it.
BENCHMARK_CAPTURE(BM_CountDueCards, group_subtree, 3, QString())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CountDueCards, two_tags, 0, QStringLiteral("4,9"))->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    if (Database::OpenDB() != 0)
        return 1;
    makeSet();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::CloseDB(true);
    return 0;
}
