// The due index against a plain reading of the rules, on a set of a few hundred cards with groups
// and tags: which cards may come next in each test order under each filter, before and after
// answers, also when the next card was drawn ahead of the answer.
#include "study/dueindex.h"
#include "study/studysession.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "support/testdatafolder.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <climits>

namespace {
struct Fixture
{
    int set = 0;
    QList<int> groups; // ids; a tree, each group under an earlier one or at the top
    QHash<int, int> parent;
    int tag = 0;
};

Fixture makeFixture(TestDataFolder &data, quint32 seed)
{
    Fixture f;
    f.set = data.addUserAndSet();
    QRandomGenerator random(seed);
    Database::transact([&] {
        for (int g = 0; g < 12; ++g) {
            const int parent = g < 3 ? 0 : f.groups.at(int(random.bounded(g)));
            const int id = int(Database::insert(
                QStringLiteral(
                    "INSERT INTO [group](groupname,libraryid,sortnumber,parentgroup) VALUES(?,?,?,?)"),
                {QStringLiteral("g%1").arg(g), f.set, int(random.bounded(5)), parent}));
            f.groups << id;
            f.parent[id] = parent;
        }
        f.tag = int(Database::insert(QStringLiteral("INSERT INTO label(labelname,libraryid) VALUES('t',?)"),
                                     {f.set}));
        for (int i = 1; i <= 300; ++i) {
            // Few boxes and wide due margins: ties in every order, nothing on the edge of now.
            const int box = int(random.bounded(5));
            const double due =
                SerialDate::now() + (random.bounded(3) == 0 ? 1.0 : -1.0) * (1 + random.bounded(5));
            const int id = int(Database::insert(
                QStringLiteral("INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,boxnumber,"
                               "nextaskdate,disabled,testmod) VALUES(?,?,?,?,?,?,?,?,'Day{1,2,3}')"),
                {appState().UserId(), f.set, i, QStringLiteral("G%1").arg(i, 15, 10, QLatin1Char('0')),
                 QStringLiteral("card %1").arg(i), box, due, random.bounded(10) == 0 ? 1 : 0}));
            for (int links = int(random.bounded(3)); links > 0; --links)
                Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"),
                               {f.groups.at(int(random.bounded(int(f.groups.size())))), id});
            if (random.bounded(3) == 0)
                Database::exec(
                    QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)"),
                    {f.tag, id, f.set});
        }
    });
    return f;
}

// The cards that may come next by the rules, read from the rows as they stand.
QSet<int> allowedNext(const Fixture &f, int order)
{
    const int group = appState().ActiveGroup();
    const bool tagged = !appState().ActiveLabel().isEmpty();
    QSet<int> tagCards;
    QSqlQuery t =
        Database::query(QStringLiteral("SELECT flashcardid FROM labelflashcard WHERE labelid=?"), {f.tag});
    while (t.next())
        tagCards << t.value(0).toInt();
    const auto under = [&](int g) {
        for (QSet<int> seen; g > 0 && !seen.contains(g); g = f.parent.value(g)) {
            if (g == group)
                return true;
            seen << g;
        }
        return false;
    };
    struct Card
    {
        int id, box, sort;
        bool grouped, inGroup;
    };
    QHash<int, Card> due;
    QSqlQuery c =
        Database::query(QStringLiteral("SELECT id, boxnumber FROM flashcard WHERE libraryid=? AND disabled=0 "
                                       "AND boxnumber>0 AND nextaskdate<=?"),
                        {f.set, SerialDate::now()});
    while (c.next())
        due.insert(c.value(0).toInt(), {c.value(0).toInt(), c.value(1).toInt(), INT_MAX, false, group <= 0});
    QSqlQuery l = Database::query(
        QStringLiteral("SELECT gf.flashcardid, gf.groupid, g.sortnumber FROM groupflashcard gf "
                       "JOIN [group] g ON g.id=gf.groupid"));
    while (l.next()) {
        auto it = due.find(l.value(0).toInt());
        if (it == due.end())
            continue;
        it->grouped = true;
        it->sort = std::min(it->sort, l.value(2).toInt());
        it->inGroup = it->inGroup || under(l.value(1).toInt());
    }
    QList<Card> cards;
    for (const Card &card : std::as_const(due)) {
        if (card.inGroup && (!tagged || tagCards.contains(card.id)))
            cards << card;
    }
    const auto best = [](const QList<Card> &from, auto key) {
        QSet<int> ids;
        if (from.isEmpty())
            return ids;
        const auto top = key(*std::min_element(
            from.begin(), from.end(), [&](const Card &a, const Card &b) { return key(a) < key(b); }));
        for (const Card &card : from) {
            if (key(card) == top)
                ids << card.id;
        }
        return ids;
    };
    QList<Card> grouped;
    for (const Card &card : std::as_const(cards)) {
        if (card.grouped)
            grouped << card;
    }
    if (order == OrderGroup && !grouped.isEmpty())
        return best(grouped, [](const Card &c) { return std::pair(c.sort, c.id); });
    if (order == OrderGroupBoxDescending && !grouped.isEmpty())
        return best(grouped, [](const Card &c) { return std::pair(c.sort, -c.box); });
    if (order == OrderBoxAscending)
        return best(cards, [](const Card &c) { return c.box; });
    return best(cards, [](const Card &c) { return -c.box; });
}

void setFilter(const Fixture &f, const QString &filter)
{
    appState().SetActiveGroup(filter == "group" || filter == "both" ? f.groups.at(1) : 0);
    appState().SetActiveLabel(filter == "tag" || filter == "both" ? QString::number(f.tag) : QString());
}
} // namespace

class TstDueIndex : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choices_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("filter");
        for (int order = 0; order < 4; ++order) {
            for (const char *filter : {"none", "group", "tag", "both"})
                QTest::addRow("order %d, filter %s", order, filter) << order << QString::fromLatin1(filter);
        }
    }
    // Every card allowed next comes up, and no other; the same after each of a run of answers,
    // each with the next card drawn ahead of the answer as the study view does.
    void choices()
    {
        QFETCH(int, order);
        QFETCH(QString, filter);
        TestDataFolder data;
        const Fixture f = makeFixture(data, 7 + quint32(order));
        setFilter(f, filter);
        appState().TestOrder = order;
        DueIndex index;
        index.load(f.set, order);
        const QSet<int> allowed = allowedNext(f, order);
        QSet<int> seen;
        for (int i = 0; i < 400; ++i)
            seen << index.drawAfter(0, SerialDate::now()); // a fresh draw each time: nothing leaves
        if (allowed.isEmpty())
            QCOMPARE(seen, QSet<int>{0});
        else if (allowed.size() <= 10)
            QCOMPARE(seen, allowed);
        else
            QVERIFY(allowed.contains(seen));

        StudySession session;
        session.index().load(f.set, order);
        int shown = session.nextDueCard();
        for (int answer = 0; answer < 60 && shown; ++answer) {
            QVERIFY2(allowedNext(f, order).contains(shown), qPrintable(QString::number(shown)));
            const int drawn = session.index().drawAfter(shown, SerialDate::now());
            session.CurrentFlashcardId = shown;
            const StudySession::AnsweredCard card{2, QStringLiteral("Day{1,2,3}"), QStringLiteral("G")};
            if (answer % 4 == 3)
                session.recordNotKnown(card); // due again in a day
            else
                session.recordKnown(card);
            QVERIFY(allowedNext(f, order).contains(drawn) || !drawn);
            shown = session.nextDueCard();
            QCOMPARE(shown, drawn);
        }
    }

    // A card drawn ahead is not given when the due cards changed otherwise, or when the card on
    // show was not answered after all.
    void drawnAheadGivesWay()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const auto add = [&](int number, int box, double dueInDays) {
            return int(Database::insert(
                QStringLiteral("INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,"
                               "boxnumber,nextaskdate,testmod) VALUES(?,?,?,'G','t',?,?,'Day{1,2,3}')"),
                {appState().UserId(), set, number, box, SerialDate::now() + dueInDays}));
        };
        const int a = add(1, 2, -1);
        const int b = add(2, 3, -1);
        const int c = add(3, 4, 5);
        appState().TestOrder = OrderBoxAscending;
        StudySession session;
        QCOMPARE(session.nextDueCard(), a);
        QCOMPARE(session.index().drawAfter(a, SerialDate::now()), b);
        // Before the answer, c comes back due in box 1 (as an undo brings a card back).
        const qint64 counterBefore = DueIndex::changeCounter();
        Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=1, nextaskdate=? WHERE id=?"),
                       {SerialDate::now() - 1, c});
        session.index().update(c, 1, SerialDate::now() - 1, false);
        session.index().markSynced(counterBefore);
        session.CurrentFlashcardId = a;
        session.recordKnown({2, QStringLiteral("Day{1,2,3}"), QStringLiteral("G")});
        QCOMPARE(session.nextDueCard(), c);
        // No answer: c is still the first.
        QCOMPARE(session.index().drawAfter(c, SerialDate::now()), b);
        QCOMPARE(session.nextDueCard(), c);
        // The answer it was drawn for: b.
        QCOMPARE(session.index().drawAfter(c, SerialDate::now()), b);
        session.CurrentFlashcardId = c;
        session.recordKnown({1, QStringLiteral("Day{1,2,3}"), QStringLiteral("G")});
        QCOMPARE(session.nextDueCard(), b);
    }
};

QTEST_MAIN(TstDueIndex)
#include "tst_dueindex.moc"
