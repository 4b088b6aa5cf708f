#include "cards/cardcopy.h"
#include "cards/cardselection.h"
#include "cards/flashcardrecord.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "support/testdatafolder.h"

#include <QRegularExpression>
#include <QtTest>

class TstCardSelection : public QObject
{
    Q_OBJECT

    // A small set: groups g5 > g7 > g9 and g8 (empty), cards by letter, tags T (on b, c) and B
    // (on b only), and tag E without cards.
    struct Fixture
    {
        int set = 0;
        int user = 0;
        QMap<QString, int> ids; // cards by letter, groups ("g5", ...) and tags ("T", ...)

        QString card(int id) const
        {
            if (id == 0)
                return QStringLiteral("none");
            for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
                if (it.key().size() == 1 && it.key().at(0).isLower() && it.value() == id)
                    return it.key();
            }
            return QStringLiteral("?");
        }

        QString names(const QString &list) const
        {
            QStringList out;
            for (const QString &part : list.mid(1, list.size() - 2).split(','))
                out << card(part.toInt());
            out.sort();
            return out.join(' ');
        }
    };

    static int addCard(int set, int user, int box, double next, bool disabled = false)
    {
        FlashCardRecord c;
        c.libraryid = set;
        c.userid = user;
        c.boxnumber = box;
        c.nextaskdate = next;
        c.disabled = disabled;
        return c.insert();
    }

    static int addGroup(int set, const QString &name, const QVariant &parent, int sort)
    {
        return int(Database::insert(
            "INSERT INTO [group](libraryid,groupname,parentgroup,sortnumber) VALUES(?,?,?,?)",
            {set, name, parent, sort}));
    }

    static void link(int group, int card)
    {
        Database::exec("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)", {group, card});
    }

    static Fixture makeFixture(TestDataFolder &data)
    {
        Fixture f;
        f.set = data.addUserAndSet();
        f.user = appState().UserId();
        const double past = SerialDate::now() - 1;
        const double future = SerialDate::now() + 1;
        auto &id = f.ids;
        id["g5"] = addGroup(f.set, "g5", QVariant(), 2);
        id["g7"] = addGroup(f.set, "g7", id["g5"], 1);
        id["g9"] = addGroup(f.set, "g9", id["g7"], 3);
        id["g8"] = addGroup(f.set, "g8", QVariant(), 1);
        id["g6"] = addGroup(f.set, "g6", 0, 1);
        id["a"] = addCard(f.set, f.user, 5, past);              // g5
        id["b"] = addCard(f.set, f.user, 5, past);              // no group; tags T, B
        id["c"] = addCard(f.set, f.user, 2, past);              // g6; tag T
        id["d"] = addCard(f.set, f.user, 7, future);            // g6, not due
        id["e"] = addCard(f.set, f.user, 9, past, true);        // g6, disabled
        id["f"] = addCard(f.set, f.user, 3, past);              // g7 and g9
        id["g"] = addCard(f.set, f.user + 1, 5, past);          // g6; another user's row, counted and asked
        id["h"] = addCard(f.set, f.user, 0, past);              // box 0
        id["n"] = addCard(f.set, f.user, 1, SerialDate::now()); // due this very moment
        const int other = AddLibrary("Other", f.user, "Day{1}", QString());
        addCard(other, f.user, 4, past);
        link(id["g5"], id["a"]);
        link(id["g6"], id["c"]);
        link(id["g6"], id["d"]);
        link(id["g6"], id["e"]);
        link(id["g7"], id["f"]);
        link(id["g9"], id["f"]);
        link(id["g6"], id["g"]);
        for (const char *tag : {"T", "B", "E"})
            id[tag] =
                int(Database::insert("INSERT INTO label(libraryid,labelname) VALUES(?,?)", {f.set, tag}));
        for (const auto &[tag, card] : {std::pair{"T", "b"}, {"T", "c"}, {"B", "b"}})
            Database::exec("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)",
                           {id[tag], id[card], f.set});
        return f;
    }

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
        const Fixture f = makeFixture(data);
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
        const Fixture f = makeFixture(data);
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
        const Fixture f = makeFixture(data);
        if (!group.isEmpty())
            appState().SetActiveGroup(f.ids.value(group, 99999));
        if (!tags.isEmpty())
            appState().SetActiveLabel(QString::number(f.ids[tags]));
        QTEST(CountDueCards(f.set), "count");
    }

    // The first due card by test order; random picks are drawn until every allowed card came.
    // With many due cards the group orders take another road to the same answer.
    void firstDue_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<bool>("manyDue");
        QTest::addColumn<QString>("cards");
        for (const bool many : {false, true}) {
            const char *suffix = many ? ", many due" : "";
            QTest::addRow("highest box, random within%s", suffix) << 0 << "" << many << "a b g";
            QTest::addRow("lowest box%s", suffix) << 1 << "" << many << "n";
            QTest::addRow("group order, then card id%s", suffix) << 2 << "" << many << "c";
            QTest::addRow("group order, then highest box%s", suffix) << 3 << "" << many << "g";
            QTest::addRow("highest box with tag%s", suffix) << 0 << "T" << many << "b";
            QTest::addRow("group order with tag%s", suffix) << 2 << "T" << many << "c";
            QTest::addRow("group order without grouped cards%s", suffix) << 2 << "B" << many << "b";
            QTest::addRow("group order, box within, tag%s", suffix) << 3 << "T" << many << "c";
        }
        QTest::newRow("order out of range") << 7 << "" << false << "a b g";
        QTest::newRow("nothing due") << 0 << "E" << false << "none";
    }
    void firstDue()
    {
        QFETCH(int, order);
        QFETCH(QString, tags);
        QFETCH(bool, manyDue);
        QFETCH(QString, cards);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const Fixture f = makeFixture(data);
        if (manyDue)
            Database::exec(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2500) "
                "INSERT INTO flashcard(libraryid,userid,boxnumber,nextaskdate) SELECT ?,?,4,? FROM n",
                {f.set, f.user, SerialDate::now() - 1});
        if (!tags.isEmpty())
            appState().SetActiveLabel(QString::number(f.ids[tags]));
        QSet<QString> seen;
        const QStringList allowedList = cards.split(' ');
        const QSet<QString> allowed(allowedList.begin(), allowedList.end());
        for (int i = 0; i < 200 && seen != allowed; ++i) {
            const QString name = f.card(FirstDueCard(f.set, order));
            QVERIFY2(allowed.contains(name), qPrintable(name));
            seen.insert(name);
        }
        QCOMPARE(seen, allowed);
    }

    // Parents that form a cycle: group lists, due counts, the study's group order and the group
    // path of a copy all end.
    void cycleEnds()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const Fixture f = makeFixture(data);
        Database::exec("UPDATE [group] SET parentgroup=? WHERE id=?", {f.ids["g9"], f.ids["g5"]});
        QCOMPARE(f.names(GetGroupFlashcards(f.ids["g7"])), QString("a f f"));
        appState().SetActiveGroup(f.ids["g9"]);
        QCOMPARE(CountDueCards(f.set), 2);
        QVERIFY(FirstDueCard(f.set, 3) > 0);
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
            SetLabelChooser([&](const QString &list, int card) -> std::optional<QString> {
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
