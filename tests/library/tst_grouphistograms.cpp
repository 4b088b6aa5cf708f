#include "core/appstate.h"
#include "core/database.h"
#include "core/frmflash.h"
#include "library/ctlesson.h"
#include "library/grouphistogram.h"
#include "library/groupstore.h"
#include "support/testdatafolder.h"
#include "support_groups.h"

#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

using namespace GroupTest;

namespace {
const QList<qint64> &chartColors = FrmFlash::defaultChartColors();

using Counters = GroupHistogram::Counters;

Counters counters(std::initializer_list<std::pair<int, int>> values)
{
    Counters c{};
    for (const auto &[k, v] : values)
        c[k] = v;
    return c;
}

QHash<qint64, Counters> countSet()
{
    const int set = appState().LibraryId();
    return GroupHistogram::count(set, GroupStore::groups(set));
}

// The height of the bar of a box, counted from the bottom line of the bars: the rows where any
// of its columns shows its colour (the total may cover part of a row).
int barHeight(const QImage &image, int box, bool mirrored = false)
{
    const QColor color = colorFromWin(chartColors.at(box));
    int h = 0;
    for (int y = GroupHistogram::Height - 2; y >= 0; --y) {
        bool bar = false;
        for (int x = 4 * box - 4; x <= 4 * box - 1 && x < GroupHistogram::Width; ++x)
            bar = bar || image.pixelColor(mirrored ? GroupHistogram::Width - 1 - x : x, y) == color;
        if (!bar)
            break;
        ++h;
    }
    return h;
}
} // namespace

class TstGroupHistograms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        noQuestions();
    }

    void countsClimbTheTree()
    {
        TestDataFolder f;
        const int set = f.addUserAndSet();
        const int a = addGroup(set, QStringLiteral("A"));
        const int b = addGroup(set, QStringLiteral("B"), a);
        const int c = addGroup(set, QStringLiteral("C"), b);
        const int d = addGroup(set, QStringLiteral("D"));
        for (int i = 0; i < 5; ++i)
            link(c, addCard(set, 1));
        link(b, addCard(set, 3));
        link(b, addCard(set, 3, true)); // disabled: only in the total
        link(d, addCard(set, 0));
        link(d, addCard(set, 8));
        link(d, addCard(set, 12));
        const int twice = addCard(set, 2);
        link(c, twice);
        link(d, twice); // counted once per link
        const QHash<qint64, Counters> n = countSet();
        QCOMPARE(n.value(c), counters({{1, 5}, {2, 1}, {11, 6}}));
        QCOMPARE(n.value(b), counters({{1, 5}, {2, 1}, {3, 1}, {10, 1}, {11, 8}}));
        QCOMPARE(n.value(a), n.value(b));
        QCOMPARE(n.value(d), counters({{0, 1}, {2, 1}, {8, 1}, {10, 1}, {11, 4}}));
        QCOMPARE(n.value(0), counters({{0, 1}, {1, 5}, {2, 2}, {3, 1}, {8, 1}, {10, 2}, {11, 12}}));
    }

    void strayLinksAndCycles()
    {
        TestDataFolder f;
        const int set = f.addUserAndSet();
        const int other = f.addUserAndSet(QStringLiteral("other"), QStringLiteral("Other"));
        appState().SetLibraryId(set);
        const int g = addGroup(set, QStringLiteral("G"));
        const int x = addGroup(set, QStringLiteral("X"));
        const int y = addGroup(set, QStringLiteral("Y"), x);
        Database::exec(QStringLiteral("UPDATE [group] SET parentgroup=? WHERE id=?"), {y, x}); // X <-> Y
        const int orphan = addGroup(set, QStringLiteral("O"), 999999);
        const int og = addGroup(other, QStringLiteral("OG"));
        link(g, addCard(set, 1));
        link(g, addCard(other, 1)); // a card of another set in this set's group
        link(og, addCard(set, 1));  // this set's card in another set's group
        link(x, addCard(set, 2));
        link(orphan, addCard(set, 3));
        link(g, 777777); // a card that is gone
        const QHash<qint64, Counters> n = countSet();
        QCOMPARE(n.value(g), counters({{1, 1}, {11, 1}}));
        // Groups outside the tree count among themselves and stop there; the root only holds
        // what the tree shows.
        QCOMPARE(n.value(x)[GroupHistogram::Total], 1);
        QCOMPARE(n.value(y)[GroupHistogram::Total], 1);
        QCOMPARE(n.value(orphan)[GroupHistogram::Total], 1);
        QCOMPARE(n.value(0), counters({{1, 1}, {11, 1}}));
        QVERIFY(!n.contains(og));
    }

    void countsFollowLinkChanges()
    {
        TestDataFolder f;
        const int set = f.addUserAndSet();
        const int g = addGroup(set, QStringLiteral("G"));
        const int h = addGroup(set, QStringLiteral("H"));
        const int card = addCard(set, 4);
        link(g, card);
        QCOMPARE(countSet().value(g)[4], 1);
        // A link written by anyone is seen at the next count, also when its row reuses the id
        // of a link just deleted.
        Database::exec(QStringLiteral("DELETE FROM groupflashcard"));
        link(h, card);
        QCOMPARE(countSet().value(g)[4], 0);
        QCOMPARE(countSet().value(h)[4], 1);
        Database::exec(QStringLiteral("UPDATE groupflashcard SET groupid=?"), {g});
        QCOMPARE(countSet().value(g)[4], 1);
        // A change rolled back leaves the counts as they were.
        try {
            Database::transact([&] {
                Database::exec(QStringLiteral("DELETE FROM groupflashcard"));
                throw DbError("stop");
            });
        } catch (const DbError &) {
        }
        QCOMPARE(countSet().value(g)[4], 1);
        // The connection opened again starts afresh.
        Database::CloseDB(true);
        QCOMPARE(Database::OpenDB(), 0);
        Database::exec(QStringLiteral("UPDATE groupflashcard SET groupid=?"), {h});
        QCOMPARE(countSet().value(h)[4], 1);
    }

    // The cards' boxes are kept between counts and follow every write to the cards: each step is
    // compared with the counters read straight from the rows.
    void countsFollowCardChanges()
    {
        TestDataFolder f;
        const int other = f.addUserAndSet(QStringLiteral("other"), QStringLiteral("Other"));
        const int set = f.addUserAndSet();
        const int g = addGroup(set, QStringLiteral("G"));
        const auto expected = [&] {
            Counters c{};
            QSqlQuery q = Database::query(QStringLiteral("SELECT f.disabled, f.boxnumber FROM flashcard f JOIN "
                                                         "groupflashcard gf ON gf.flashcardid=f.id "
                                                         "WHERE gf.groupid=? AND f.libraryid=?"),
                                          {g, set});
            while (q.next()) {
                const int box = q.value(1).toInt();
                ++c[q.value(0).toInt() == 0 && !q.value(1).isNull() && box >= 0 && box <= 9 ? box : 10];
                ++c[11];
            }
            return c;
        };
        const int a = addCard(set, 1);
        const int b = addCard(set, 2);
        link(g, a);
        link(g, b);
        QCOMPARE(countSet().value(g), expected());
        const QList<std::function<void()>> steps{
            [&] { Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=3 WHERE id=?"), {a}); },
            [&] { Database::exec(QStringLiteral("UPDATE flashcard SET disabled=1 WHERE id=?"), {b}); },
            [&] { Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=NULL WHERE id=?"), {a}); },
            [&] { link(g, addCard(set, 4)); },
            [&] { Database::exec(QStringLiteral("UPDATE flashcard SET libraryid=? WHERE id=?"), {other, a}); },
            [&] { Database::exec(QStringLiteral("UPDATE flashcard SET libraryid=? WHERE id=?"), {set, a}); },
            [&] { Database::exec(QStringLiteral("DELETE FROM flashcard WHERE id=?"), {b}); },
            // Far beyond the ids read so far.
            [&] {
                Database::exec(QStringLiteral("INSERT INTO flashcard(id,libraryid,boxnumber,disabled) VALUES(?,?,6,0)"),
                               {50000000, set});
                link(g, 50000000);
            },
            // Many at once.
            [&] {
                Database::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE "
                                              "i<6000) INSERT INTO flashcard(libraryid,boxnumber,disabled) "
                                              "SELECT ?, i % 7, 0 FROM n"),
                               {set});
                Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) SELECT ?, id FROM "
                                              "flashcard WHERE libraryid=? AND id NOT IN (SELECT flashcardid FROM "
                                              "groupflashcard)"),
                               {g, set});
            },
            // Taken back: nothing changed.
            [&] {
                try {
                    Database::transact([&] {
                        Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=9 WHERE libraryid=?"), {set});
                        throw DbError("stop");
                    });
                } catch (const DbError &) {
                }
            },
            [&] { Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=5 WHERE id=?"), {a}); },
        };
        for (qsizetype i = 0; i < steps.size(); ++i) {
            steps.at(i)();
            if (countSet().value(g) != expected())
                QFAIL(qPrintable(QStringLiteral("step %1").arg(i)));
        }
        // A count of another set, and back, reads them whole again.
        appState().SetLibraryId(other);
        countSet();
        appState().SetLibraryId(set);
        Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=1 WHERE id=?"), {a});
        QCOMPARE(countSet().value(g), expected());
    }

    void icons_data()
    {
        QTest::addColumn<Counters>("counts");
        QTest::addColumn<QList<int>>("heights"); // boxes 1 to 6
        QTest::addColumn<bool>("rightToLeft");
        // A bar of length n covers n + 1 rows; the longest reaches past the top. The total stands
        // in the top corner of box 1, so the tall bars here are those of the far boxes.
        QTest::newRow("one full bar") << counters({{6, 5}, {11, 5}}) << QList<int>{1, 1, 1, 1, 1, 15} << false;
        QTest::newRow("halves round to even") << counters({{2, 1}, {3, 3}, {4, 5}, {5, 7}, {6, 32}, {11, 9}})
                                              << QList<int>{1, 1, 3, 3, 5, 15} << false;
        QTest::newRow("no bars, only a total") << counters({{0, 3}, {7, 2}, {10, 4}, {11, 9}})
                                               << QList<int>{0, 0, 0, 0, 0, 0} << false;
        QTest::newRow("right to left: box 1 at the right") << counters({{4, 1}, {6, 2}, {11, 3}})
                                                           << QList<int>{1, 1, 1, 9, 1, 15} << true;
    }

    void icons()
    {
        QFETCH(Counters, counts);
        QFETCH(QList<int>, heights);
        QFETCH(bool, rightToLeft);
        appState().ChartColors = chartColors;
        const QImage image = GroupHistogram::draw(counts, rightToLeft);
        QCOMPARE(image.size(), QSize(23, 16));
        for (int b = 1; b <= 6; ++b)
            QCOMPARE(barHeight(image, b, rightToLeft), heights.at(b - 1));
        // The bottom line stays white under every bar.
        for (int x = 0; x < 23; ++x)
            QCOMPARE(image.pixelColor(x, 15), QColor(Qt::white));
        // The total is printed in grey in the top corner on box 1's side.
        int greyLeft = 0, greyRight = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 23; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() == c.green() && c.green() == c.blue() && c.red() < 0xF0)
                    ++(x < 11 ? greyLeft : greyRight);
            }
        }
        QVERIFY(rightToLeft ? greyRight > greyLeft : greyLeft > greyRight);
        appState().ChartColors.clear();
        QCOMPARE(GroupHistogram::draw(counts, rightToLeft).size(), QSize(23, 16)); // no colours: no crash
    }

    void setPicRedrawsOnlyWhatChanged()
    {
        TestDataFolder f;
        const int set = f.addUserAndSet();
        appState().ChartColors = chartColors;
        const int a = addGroup(set, QStringLiteral("A"));
        const int b = addGroup(set, QStringLiteral("B"), a);
        const int c = addGroup(set, QStringLiteral("C"));
        const int card = addCard(set, 5);
        link(b, card);
        link(c, addCard(set, 2));
        CTLesson tree;
        tree.setJustTree(true);
        tree.Load();
        QCOMPARE(tree.lastIconDraws(), 4); // the root and three groups
        QCOMPARE(barHeight(tree.iconImage(b), 5), 15);
        QCOMPARE(tree.node(b)->icon(0).pixmap(23, 16).toImage().convertToFormat(QImage::Format_RGB32),
                 tree.iconImage(b));
        tree.SetPic();
        QCOMPARE(tree.lastIconDraws(), 0);
        // An answer: the card's group, the groups above it and the root are drawn again.
        Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=6 WHERE id=?"), {card});
        tree.SetPic();
        QCOMPARE(tree.lastIconDraws(), 3);
        QCOMPARE(barHeight(tree.iconImage(a), 5), 1);
        QCOMPARE(barHeight(tree.iconImage(a), 6), 15);
        QCOMPARE(tree.node(a)->icon(0).pixmap(23, 16).toImage().convertToFormat(QImage::Format_RGB32),
                 tree.iconImage(a));
        // A new card in box 0 changes only the total, which shows too.
        link(c, addCard(set, 0));
        tree.SetPic();
        QCOMPARE(tree.lastIconDraws(), 2);
    }
};

QTEST_MAIN(TstGroupHistograms)
#include "tst_grouphistograms.moc"
