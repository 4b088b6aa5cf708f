#include "cards/cardcopy.h"
#include "cards/cardselection.h"
#include "cards/flashcardrecord.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "support/selectionfixture.h"
#include "support/testdatafolder.h"

#include <QRegularExpression>
#include <QtTest>

class TstCardSelection : public QObject
{
    Q_OBJECT

    using Fixture = SelectionFixture;

private Q_SLOTS:
    void groupCards_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("cards");
        QTest::newRow("group with two levels below") << "g5"
                                                     << "a f f";
        QTest::newRow("middle group") << "g7"
                                      << "f f";
        QTest::newRow("leaf") << "g9"
                              << "f";
        QTest::newRow("no cards") << "g8"
                                  << "none";
        QTest::newRow("missing group") << "missing"
                                       << "none";
    }
    void groupCards()
    {
        QFETCH(QString, group);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const Fixture f = Fixture::make(data);
        const QString list = GetGroupFlashcards(f.ids.value(group, 99999));
        QVERIFY(list.startsWith('(') && list.endsWith(')'));
        QTEST(f.names(list), "cards");
    }

    void labelCards_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("cards");
        QTest::newRow("two tags, card once") << "T,B"
                                             << "b c";
        QTest::newRow("leading comma") << ",T,B"
                                       << "b c";
        QTest::newRow("tag without cards") << "E"
                                           << "none";
        QTest::newRow("empty list") << ""
                                    << "none";
        QTest::newRow("no ids in the text") << "T) OR (1=1"
                                            << "none";
    }
    void labelCards()
    {
        QFETCH(QString, tags);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const Fixture f = Fixture::make(data);
        QString list = tags;
        for (const char *t : {"T", "B", "E"})
            list.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(t)), QString::number(f.ids[t]));
        if (tags.contains("OR"))
            list = tags; // kept as written: nothing in it may reach the query
        QTEST(f.names(GetLabelFlashcards(list)), "cards");
    }

    // The due count follows the active group (with its subgroups) and tags, whatever set is
    // counted: enabled cards in a box above 0 whose date has come, another user's rows included.
    void dueCount_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<int>("count");
        QTest::newRow("no filter") << ""
                                   << "" << 6; // a b c f g n
        QTest::newRow("group g6") << "g6"
                                  << "" << 2; // c g
        QTest::newRow("group g5 and below") << "g5"
                                            << "" << 2; // a f
        QTest::newRow("tag T") << ""
                               << "T" << 2; // b c
        QTest::newRow("group and tag") << "g6"
                                       << "T" << 1;
        QTest::newRow("missing group") << "missing"
                                       << "" << 0;
        QTest::newRow("tag without cards") << ""
                                           << "E" << 0;
    }
    void dueCount()
    {
        QFETCH(QString, group);
        QFETCH(QString, tags);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const Fixture f = Fixture::make(data);
        if (!group.isEmpty())
            appState().SetActiveGroup(f.ids.value(group, 99999));
        if (!tags.isEmpty())
            appState().SetActiveLabel(QString::number(f.ids[tags]));
        QTEST(CountDueCards(f.set), "count");
    }

    // A set that is not open is counted by its own stored filter (or none), never by the open
    // set's: the set view's badges and status stay right after a filtered set was studied.
    void dueCountOfAnotherSet()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const Fixture f = Fixture::make(data);
        const int other = AddLibrary("Third", f.user, "Day{1}", QString());
        const int grouped = Fixture::addGroup(other, "og", QVariant(), 1);
        for (int i = 0; i < 3; ++i) {
            const int card = Fixture::addCard(other, f.user, 2, SerialDate::now() - 1);
            if (i == 0)
                Fixture::link(grouped, card);
        }
        appState().SetActiveGroup(f.ids["g6"]);
        appState().SetActiveLabel(QString::number(f.ids["T"]));
        QCOMPARE(CountDueCards(f.set), 1);
        QCOMPARE(CountDueCards(other), 3);
        SetLibrarySetting("ActiveGroup", QString::number(grouped), other);
        QCOMPARE(CountDueCards(other), 1);
        SetLibrarySetting("ActiveGroup", "0", other);
        SetLibrarySetting("Activelabel", QString::number(f.ids["E"]), other);
        QCOMPARE(CountDueCards(other), 0);
        QCOMPARE(CountDueCards(f.set), 1);
    }

    // Parents that form a cycle: group lists, due counts and the group path of a copy all end.
    void cycleEnds()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const Fixture f = Fixture::make(data);
        Database::exec("UPDATE [group] SET parentgroup=? WHERE id=?", {f.ids["g9"], f.ids["g5"]});
        QCOMPARE(f.names(GetGroupFlashcards(f.ids["g7"])), QString("a f f"));
        appState().SetActiveGroup(f.ids["g9"]);
        QCOMPARE(CountDueCards(f.set), 2);
        const int other = AddLibrary("Target", f.user, "Day{1}", QString());
        const int copy = CopyFlashCard(f.ids["a"], other, f.user, false, 0);
        QVERIFY(copy > 0);
        QCOMPARE(Database::scalar("SELECT count(*) FROM [group] WHERE libraryid=?", {other}).toInt(), 3);
    }

    // The tags window is a seam: cancelling gives back the list passed in; only ids come out.
    void chooseLabels_data()
    {
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("answer"); // "cancel" for a cancelled window
        QTest::addColumn<QString>("expected");
        QTest::newRow("no window") << false << ""
                                   << "3,4";
        QTest::newRow("cancelled") << true << "cancel"
                                   << "3,4";
        QTest::newRow("confirmed") << true << "5,9"
                                   << "5,9";
        QTest::newRow("none ticked") << true << ""
                                     << "";
        QTest::newRow("only ids pass") << true << "5,x,7) OR (1=1"
                                       << "5";
    }
    void chooseLabels()
    {
        QFETCH(bool, window);
        QFETCH(QString, answer);
        int askedCard = -1;
        if (window)
            SetLabelChooser([&](const QString &list, int card, QWidget *) -> std::optional<QString> {
                askedCard = card;
                if (list != "3,4" || answer == "cancel")
                    return std::nullopt;
                return answer;
            });
        else
            SetLabelChooser(nullptr);
        QTEST(ChooseLabels("3,4", 17), "expected");
        QCOMPARE(askedCard, window ? 17 : -1);
        SetLabelChooser(nullptr);
    }
};

QTEST_MAIN(TstCardSelection)
#include "tst_cardselection.moc"
