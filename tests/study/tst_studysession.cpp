#include "study/frmaddnew.h"
#include "study/studysession.h"

#include "cards/cardselection.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "platform/widgets/prompt.h"
#include "support/testdatafolder.h"

#include <QSqlQuery>
#include <QtTest>

namespace {
// A card of the fixture set: box, days from now until it is due (negative: overdue), disabled.
int addCard(int set, int number, int box, double dueInDays, bool disabled = false)
{
    return int(Database::insert(QStringLiteral("INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,boxnumber,"
                                               "nextaskdate,disabled,testmod) VALUES(?,?,?,?,?,?,?,?,?)"),
                                {appState().UserId(), set, number, QStringLiteral("GUID%1AAAAAAAAAAA").arg(number, 1).left(16),
                                 QStringLiteral("card %1").arg(number), box, SerialDate::now() + dueInDays,
                                 disabled ? 1 : 0, QStringLiteral("Day{0.083,2,4,8,16}")}));
}

int addGroup(int set, const QString &name, int sort, int parent = 0)
{
    return int(Database::insert(QStringLiteral("INSERT INTO [group](groupname,libraryid,sortnumber,parentgroup) VALUES(?,?,?,?)"),
                                {name, set, sort, parent}));
}

void link(int group, int card)
{
    Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"), {group, card});
}

QVariantList cardRow(int id)
{
    QSqlQuery q = Database::query(QStringLiteral("SELECT boxnumber, disabled, nextaskdate FROM flashcard WHERE id=?"), {id});
    q.next();
    return {q.value(0), q.value(1), q.value(2)};
}
} // namespace

class TstStudySession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
    }

    // Which cards can come first in each test order, over many draws.
    void nextCardOrders_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("firsts");
        // Fixture: a,b box 3 due; c box 1 due; d box 5 not due; e box 4 disabled; f box 0.
        // Groups: g1 (sort 2) holds c, g2 (sort 1) holds b.
        QTest::newRow("box descending") << 0 << QStringList{"a", "b"};
        QTest::newRow("box ascending") << 1 << QStringList{"c"};
        QTest::newRow("group order") << 2 << QStringList{"b"};
        QTest::newRow("group then box") << 3 << QStringList{"b"};
        QTest::newRow("unknown order as 0") << 7 << QStringList{"a", "b"};
    }
    void nextCardOrders()
    {
        QFETCH(int, order);
        QFETCH(QStringList, firsts);
        TestDataFolder data;
        const int set = data.addUserAndSet();
        QHash<int, QString> names;
        names[addCard(set, 1, 3, -1)] = "a";
        const int b = addCard(set, 2, 3, -0.5);
        names[b] = "b";
        const int c = addCard(set, 3, 1, -2);
        names[c] = "c";
        names[addCard(set, 4, 5, 3)] = "d";
        names[addCard(set, 5, 4, -1, true)] = "e";
        names[addCard(set, 6, 0, -1)] = "f";
        link(addGroup(set, "g1", 2), c);
        link(addGroup(set, "g2", 1), b);
        appState().TestOrder = order;

        StudySession session;
        QSet<QString> seen;
        for (int i = 0; i < 60; ++i) {
            session.index().load(set, order); // a fresh random draw each time
            seen.insert(names.value(session.nextDueCard()));
        }
        QCOMPARE(QStringList(seen.begin(), seen.end()).size(), firsts.size());
        for (const QString &n : firsts)
            QVERIFY2(seen.contains(n), qPrintable(n));
        QCOMPARE(session.countDue(), 3);
        QCOMPARE(session.countDue(), CountDueCards(set));
    }

    void filtersNarrow()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const int a = addCard(set, 1, 2, -1);
        const int b = addCard(set, 2, 2, -1);
        const int c = addCard(set, 3, 2, -1);
        const int parent = addGroup(set, "top", 1);
        const int child = addGroup(set, "child", 2, parent);
        link(child, b);
        const qint64 tag = Database::insert("INSERT INTO label(labelname,libraryid) VALUES('t',?)", {set});
        Database::exec("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)", {tag, c, set});
        StudySession session;
        QCOMPARE(session.countDue(), 3);
        appState().SetActiveGroup(parent); // the child's cards count for the parent
        QCOMPARE(session.countDue(), 1);
        QCOMPARE(session.nextDueCard(), b);
        appState().SetActiveGroup(0);
        appState().SetActiveLabel(QString::number(tag));
        QCOMPARE(session.nextDueCard(), c);
        QCOMPARE(session.countDue(), CountDueCards(set));
        appState().SetActiveLabel(QString());
        QCOMPARE(session.countDue(), 3);
        Q_UNUSED(a);
    }

    // Each answer writes the card and one history row; the box of the history row is the box
    // the card was asked in.
    void answers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("history");
        QTest::addColumn<int>("disabled");
        QTest::addColumn<double>("dueInDays");
        QTest::newRow("I know, box 3") << int(StudySession::UndoKnown) << 4 << 0 << 0 << 8.0;
        QTest::newRow("I don't know") << int(StudySession::UndoNotKnown) << 1 << 1 << 0 << 0.083;
        QTest::newRow("don't ask again") << int(StudySession::UndoDontAskAgain) << 3 << 2 << 1 << -1.0;
        QTest::newRow("ask tomorrow") << int(StudySession::UndoAskTomorrow) << 3 << -1 << 0 << 1.0;
    }
    void answers()
    {
        QFETCH(int, kind);
        QFETCH(int, box);
        QFETCH(int, history);
        QFETCH(int, disabled);
        QFETCH(double, dueInDays);
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const int id = addCard(set, 1, 3, -1);
        StudySession session;
        QCOMPARE(session.nextDueCard(), id);
        session.CurrentFlashcardId = id;
        const StudySession::AnsweredCard card{3, QStringLiteral("Day{0.083,2,4,8,16}"), QStringLiteral("ABCDEFGHIJKLMNOP")};
        const double before = SerialDate::now();
        switch (kind) {
        case StudySession::UndoKnown: session.recordKnown(card); break;
        case StudySession::UndoNotKnown: session.recordNotKnown(card); break;
        case StudySession::UndoDontAskAgain: session.recordDontAskAgain(card); break;
        default: session.recordAskTomorrow(card); break;
        }
        const QVariantList row = cardRow(id);
        QCOMPARE(row[0].toInt(), box);
        QCOMPARE(row[1].toInt(), disabled);
        QVERIFY(qAbs(row[2].toDouble() - (before + dueInDays)) < 0.01);
        QCOMPARE(row[2].typeId(), QMetaType::Double);
        QSqlQuery h = Database::query(
            "SELECT boxnumber, answer, libraryid, guid, typeof(askdate), userid FROM flashcardhistory");
        if (history < 0) {
            QVERIFY(!h.next());
        } else {
            QVERIFY(h.next());
            QCOMPARE(h.value(0).toInt(), 3);
            QCOMPARE(h.value(1).toInt(), history);
            QCOMPARE(h.value(2).toInt(), set);
            QCOMPARE(h.value(3).toString(), QString("ABCDEFGHIJKLMNOP"));
            QCOMPARE(h.value(4).toString(), QString("real"));
            // The user logged in, as the set file import writes it for the rows it copies in.
            QVERIFY(appState().UserId() > 0);
            QCOMPARE(h.value(5).toInt(), appState().UserId());
            QVERIFY(!h.next());
        }
        QCOMPARE(session.countDue(), CountDueCards(set));
        QCOMPARE(session.UndoTop, 1);
    }

    void undoSequence()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const int a = addCard(set, 1, 2, -1);
        const int b = addCard(set, 2, 3, -1);
        const int c = addCard(set, 3, 1, -1);
        StudySession session;
        const StudySession::AnsweredCard box2{2, "Day{1,2,3}", "AAAAAAAAAAAAAAAA"};
        session.CurrentFlashcardId = a;
        session.recordKnown(box2);
        session.CurrentFlashcardId = b;
        session.recordDontAskAgain({3, "Day{1}", "BBBBBBBBBBBBBBBB"});
        session.CurrentFlashcardId = c;
        session.recordAskTomorrow({1, "Day{1}", "CCCCCCCCCCCCCCCC"});
        session.CurrentFlashcardId = a;
        session.recordNotKnown({3, "Day{1,2,3}", "AAAAAAAAAAAAAAAA"});
        QCOMPARE(session.KnownCount, 1);
        QCOMPARE(session.NotKnownCount, 1);
        QCOMPARE(session.countDue(), 0);

        // Newest first; each of the card's two rows is marked exactly once.
        QCOMPARE(session.undo()->flashcardId, a);
        QCOMPARE(session.NotKnownCount, 0);
        QCOMPARE(cardRow(a)[0].toInt(), 3);
        QCOMPARE(session.undo()->action, int(StudySession::UndoAskTomorrow));
        QVERIFY(qAbs(cardRow(c)[2].toDouble() - SerialDate::now()) < 0.001); // due now, not a day ago
        QCOMPARE(session.undo()->action, int(StudySession::UndoDontAskAgain));
        QCOMPARE(cardRow(b)[1].toInt(), 0);
        QCOMPARE(session.undo()->action, int(StudySession::UndoKnown));
        QCOMPARE(session.KnownCount, 0);
        QCOMPARE(cardRow(a)[0].toInt(), 2);
        QVERIFY(!session.undo());
        QSqlQuery h = Database::query("SELECT answer FROM flashcardhistory ORDER BY id");
        QList<int> answers;
        while (h.next())
            answers << h.value(0).toInt();
        QCOMPARE(answers, (QList<int>{128, 130, 129}));
        // Undone cards are due again at once.
        QCOMPARE(session.countDue(), 3);
        QCOMPARE(session.countDue(), CountDueCards(set));
    }

    void undoRingWraps()
    {
        StudySession session;
        for (int i = 1; i <= 901; ++i)
            session.pushUndo(StudySession::UndoAskTomorrow, i, 1);
        QCOMPARE(session.UndoTop, 1);
        QCOMPARE(session.UndoEntries[1].flashcardId, 901);
        QCOMPARE(session.UndoEntries[900].flashcardId, 900);
    }

    // Changes made elsewhere take effect with the next card.
    void outsideChangesSeen()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const int a = addCard(set, 1, 2, -1);
        StudySession session;
        QCOMPARE(session.nextDueCard(), a);
        Database::exec("UPDATE flashcard SET disabled=1 WHERE id=?", {a});
        QCOMPARE(session.nextDueCard(), 0);
        const int b = addCard(set, 2, 1, -1);
        QCOMPARE(session.nextDueCard(), b);
        // A card view writing its display columns does not make the index read everything again.
        Database::exec("UPDATE flashcard SET testmod='Day{1}', flashmod=1 WHERE id=?", {b});
        QVERIFY(!session.index().isStale(set, appState().TestOrder));
        Database::CloseDB(true);
        Database::OpenDB();
        QCOMPARE(session.nextDueCard(), b);
    }

    // Cards another window adds while a card is on show are seen after the study's own next
    // write (an answer, an undo, a draw of new cards): that write must not pass them off as known.
    void outsideAddsSurviveOwnWrites_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("answer") << "answer";
        QTest::newRow("undo") << "undo";
        QTest::newRow("new-card draw") << "draw";
    }
    void outsideAddsSurviveOwnWrites()
    {
        QFETCH(QString, write);
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const int shown = addCard(set, 1, 2, -1);
        addCard(set, 2, 0, 0); // a new card for the draw
        StudySession session;
        session.CurrentFlashcardId = shown;
        const StudySession::AnsweredCard card{2, QStringLiteral("Day{1,2,3}"),
                                              QStringLiteral("AAAAAAAAAAAAAAAA")};
        if (write == QLatin1String("undo"))
            session.recordNotKnown(card); // the card waits a day, until the undo
        QCOMPARE(session.nextDueCard(), write == QLatin1String("undo") ? 0 : shown);

        // Twelve due cards from the add-card window, with the study view's card still on show.
        for (int i = 0; i < 12; ++i)
            addCard(set, 10 + i, 1, -0.001);
        if (write == QLatin1String("answer")) {
            session.recordKnown(card); // the shown card goes: due in a day
        } else if (write == QLatin1String("undo")) {
            session.undo();
        } else {
            Prompt::setAnswerer({});
            Prompt::queueAnswers({QVariant(QVariantList{6, 1})});
            QCOMPARE(session.AddNewFlashcards(), int(StudySession::NewCardsDrawn));
        }
        QVERIFY(CountDueCards(set) >= 12);
        QCOMPARE(session.countDue(), CountDueCards(set));
    }

    void newCards_data()
    {
        QTest::addColumn<QVariantList>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("drawnNow");
        QTest::addColumn<int>("pending");
        QTest::newRow("arrival, 3") << QVariantList{6, 3} << 0 << 1 << 2;
        QTest::newRow("arrival, 0") << QVariantList{6, 0} << 1 << 0 << 0;
        // The disabled fourth card is never drawn.
        QTest::newRow("random, more than there are") << QVariantList{7, 50} << 0 << 3 << -3;
        QTest::newRow("cancel") << QVariantList{2, 5} << 1 << 0 << 0;
    }
    void newCards()
    {
        QFETCH(QVariantList, answer);
        QFETCH(int, result);
        QFETCH(int, drawnNow);
        QFETCH(int, pending);
        TestDataFolder data;
        const int set = data.addUserAndSet();
        for (int i = 1; i <= 4; ++i)
            addCard(set, i, 0, 0, i == 4);
        StudySession session;
        QCOMPARE(session.nextDueCard(), 0);
        Prompt::setAnswerer({});
        Prompt::queueAnswers(QVariantList{QVariant(answer)});
        QCOMPARE(session.AddNewFlashcards(), result);
        QCOMPARE(Database::scalar("SELECT count(*) FROM flashcard WHERE boxnumber=1").toInt(), drawnNow);
        QCOMPARE(session.PendingNewCards, pending);
        if (drawnNow == 1) {
            // Order of arrival: the lowest card number first, and the next one without a question.
            QCOMPARE(Database::scalar("SELECT flashcardnumber FROM flashcard WHERE boxnumber=1").toInt(), 1);
            QCOMPARE(session.nextDueCard(), Database::scalar("SELECT id FROM flashcard WHERE boxnumber=1").toInt());
            QCOMPARE(session.AddNewFlashcards(), 0);
            QCOMPARE(session.PendingNewCards, pending - 1);
        }
        QCOMPARE(session.countDue(), CountDueCards(set));
    }

    // Disabled cards in box 0 are no new cards: with only those, there is nothing to draw.
    void disabledNewCardsStay()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const int card = addCard(set, 1, 0, 0, true);
        StudySession session;
        Prompt::setAnswerer({});
        Prompt::queueAnswers({1});
        QCOMPARE(session.AddNewFlashcards(), int(StudySession::NothingToShow));
        QCOMPARE(Prompt::asked().last().text, GetLangText("%186%"));
        QCOMPARE(Database::scalar("SELECT boxnumber FROM flashcard WHERE id=?", {card}).toInt(), 0);
    }

    void newCardFilterQuestions()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        addCard(set, 1, 0, 0);
        const int g = addGroup(set, "empty", 1);
        StudySession session;
        appState().SetActiveGroup(g);
        Prompt::setAnswerer({});
        Prompt::queueAnswers({6});
        QCOMPARE(session.AddNewFlashcards(), int(StudySession::FilterDropped));
        QCOMPARE(appState().ActiveGroup(), 0);
        QCOMPARE(Prompt::asked().last().text, GetLangText("%188%"));

        const qint64 tag = Database::insert("INSERT INTO label(labelname,libraryid) VALUES('t',?)", {set});
        appState().SetActiveLabel(QString::number(tag));
        Prompt::queueAnswers({7, 1});
        QCOMPARE(session.AddNewFlashcards(), int(StudySession::NothingToShow));
        QCOMPARE(appState().ActiveLabel(), QString::number(tag));
        QCOMPARE(Prompt::asked().last().text, GetLangText("%186%"));
    }
};

QTEST_MAIN(TstStudySession)
#include "tst_studysession.moc"
