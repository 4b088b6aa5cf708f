#include "study/studysession.h"

#include "cards/cardselection.h"
#include "core/appstate.h"
#include "core/database.h"
#include "support/selectionfixture.h"
#include "support/testdatafolder.h"

#include <QSet>
#include <QtTest>

// The first card the study asks in each test order, under the group and tag filters, over a set
// with subgroups, tags, a disabled card, another user's card, a new card and a card due this very
// moment.
class TstDueOrders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstDue_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<bool>("manyDue");
        QTest::addColumn<QString>("cards");
        for (const bool many : {false, true}) {
            const char *suffix = many ? ", many due" : "";
            QTest::addRow("highest box, random within%s", suffix) << 0 << ""
                                                                  << "" << many << "a b g";
            QTest::addRow("lowest box%s", suffix) << 1 << ""
                                                  << "" << many << "n";
            QTest::addRow("group order, then card id%s", suffix) << 2 << ""
                                                                 << "" << many << "c";
            QTest::addRow("group order, then highest box%s", suffix) << 3 << ""
                                                                     << "" << many << "g";
            QTest::addRow("highest box with tag%s", suffix) << 0 << ""
                                                            << "T" << many << "b";
            QTest::addRow("group order with tag%s", suffix) << 2 << ""
                                                            << "T" << many << "c";
            QTest::addRow("group order without grouped cards%s", suffix) << 2 << ""
                                                                         << "B" << many << "b";
            QTest::addRow("group order, box within, tag%s", suffix) << 3 << ""
                                                                    << "T" << many << "c";
        }
        QTest::newRow("group with its subgroups") << 1 << "g5"
                                                  << "" << false << "f";
        QTest::newRow("group and tag") << 0 << "g6"
                                       << "T" << false << "c";
        QTest::newRow("order out of range") << 7 << ""
                                            << "" << false << "a b g";
        QTest::newRow("nothing due") << 0 << ""
                                     << "E" << false << "none";
    }
    void firstDue()
    {
        QFETCH(int, order);
        QFETCH(QString, group);
        QFETCH(QString, tags);
        QFETCH(bool, manyDue);
        QFETCH(QString, cards);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const SelectionFixture f = SelectionFixture::make(data);
        if (manyDue)
            f.addManyDue();
        if (!group.isEmpty())
            appState().SetActiveGroup(f.ids[group]);
        if (!tags.isEmpty())
            appState().SetActiveLabel(QString::number(f.ids[tags]));
        appState().TestOrder = order;
        StudySession session;
        const QStringList allowedList = cards.split(' ');
        const QSet<QString> allowed(allowedList.begin(), allowedList.end());
        QSet<QString> seen;
        for (int i = 0; i < 200 && seen != allowed; ++i) {
            session.index().load(f.set, order); // a fresh random draw each time
            const QString name = f.card(session.nextDueCard());
            QVERIFY2(allowed.contains(name), qPrintable(name));
            seen.insert(name);
        }
        QCOMPARE(seen, allowed);
        QCOMPARE(session.countDue(), CountDueCards(f.set));
    }

    // Parents that form a cycle: the group orders still end and ask the subtree's cards.
    void groupCycleEnds()
    {
        TestDataFolder data;
        const SelectionFixture f = SelectionFixture::make(data);
        Database::exec("UPDATE [group] SET parentgroup=? WHERE id=?", {f.ids["g9"], f.ids["g5"]});
        appState().SetActiveGroup(f.ids["g9"]);
        for (const int order : {2, 3}) {
            appState().TestOrder = order;
            StudySession session;
            session.index().load(f.set, order);
            const QString first = f.card(session.nextDueCard());
            QVERIFY2(first == "a" || first == "f", qPrintable(first));
            QCOMPARE(session.countDue(), 2);
        }
    }

    // A card linked to two groups of the filter's subtree, and carrying two of its tags, is
    // asked and counted once.
    void cardListedTwiceCountsOnce()
    {
        TestDataFolder data;
        const SelectionFixture f = SelectionFixture::make(data);
        f.link(f.ids["g7"], f.ids["a"]);
        Database::exec("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)",
                       {f.ids["B"], f.ids["a"], f.set});
        Database::exec("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)",
                       {f.ids["T"], f.ids["a"], f.set});
        appState().SetActiveGroup(f.ids["g5"]);
        appState().SetActiveLabel(QString::number(f.ids["T"]) + QLatin1Char(',') +
                                  QString::number(f.ids["B"]));
        StudySession session;
        session.index().load(f.set, 0);
        QCOMPARE(f.card(session.nextDueCard()), QStringLiteral("a"));
        QCOMPARE(session.countDue(), 1);
        QCOMPARE(session.countDue(), CountDueCards(f.set));
    }
};

QTEST_MAIN(TstDueOrders)
#include "tst_dueorders.moc"
