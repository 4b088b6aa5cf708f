// The card list's "*All" over a large set with many equal titles: the time from the call to a
// filled list (the query, the unique entry texts, the list box and the first card in the views).
// Argument: cards (30,000); a third of them are titled "Tree", the rest share 500 titles.
#include "cards/mainplayer.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "report/cardlistquery.h"
#include "report/frmlist.h"
#include "report/uniquetexts.h"
#include "benchsets.h"

#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
int cards = 30000;
int userId = 0;
int setId = 0;

void makeSet()
{
    std::tie(userId, setId) = newBenchSet();
    std::printf("making %d cards...\n", cards);
    std::fflush(stdout);
    Database::transact([&] {
        Database::exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,qnrtext,ansrtext,"
                "boxnumber,nextaskdate) SELECT ?, ?, i, printf('G%015d', i), "
                "CASE WHEN i % 3 = 0 THEN 'Tree' ELSE 'word ' || (i % 500) END, 'side A', 'side B', "
                "1 + i % 5, ? FROM n"),
            {cards, userId, setId, SerialDate::now() + 1});
    });
    Database::exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void BM_AllRows(benchmark::State &state)
{
    for (auto _ : state) {
        const auto rows = CardListQuery::rows(QStringLiteral("*All"), CardListQuery::DefaultOrder, QString(),
                                              userId, setId, SerialDate::today());
        benchmark::DoNotOptimize(rows.ids.size());
    }
}
BENCHMARK(BM_AllRows)->Unit(benchmark::kMillisecond);

void BM_AllListFilled(benchmark::State &state)
{
    for (auto _ : state) {
        FrmList::open(QStringLiteral("*All"), CardListQuery::DefaultOrder);
        benchmark::DoNotOptimize(FrmList::instance()->CmbList->count());
    }
}
BENCHMARK(BM_AllListFilled)->Unit(benchmark::kMillisecond);

// 30,000 equal texts in a row.
void BM_EqualTexts(benchmark::State &state)
{
    for (auto _ : state) {
        UniqueTexts texts;
        for (int i = 0; i < 30000; ++i)
            benchmark::DoNotOptimize(texts.add(QStringLiteral("Tree")));
    }
}
BENCHMARK(BM_EqualTexts)->Unit(benchmark::kMillisecond);

// The entry texts as a comparison with every stored text finds them, for the figure to compare
// with: n texts of which a third are equal (worse than quadratic, so only a thousand).
void BM_LinearScanTexts(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        QStringList stored;
        for (int i = 1; i <= n; ++i) {
            QString text = i % 3 == 0 ? QStringLiteral("Tree") : QStringLiteral("word %1").arg(i % 500);
            for (;;) {
                const QString lower = text.toLower();
                bool equal = false;
                for (const QString &s : std::as_const(stored))
                    if (s.toLower() == lower) {
                        equal = true;
                        break;
                    }
                if (!equal)
                    break;
                text = UniqueTexts::nextCandidate(text);
            }
            stored << text;
        }
        benchmark::DoNotOptimize(stored.size());
    }
}
BENCHMARK(BM_LinearScanTexts)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && argv[1][0] >= '0' && argv[1][0] <= '9')
        cards = std::max(1000, std::atoi(argv[1]));
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    if (Database::OpenDB() != 0)
        return 1;
    MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
    makeSet();
    int benchArgc = 1;
    benchmark::Initialize(&benchArgc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete FrmList::instance();
    Database::CloseDB(true);
    return 0;
}
