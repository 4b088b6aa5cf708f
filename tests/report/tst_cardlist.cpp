// The card list's decisions without its window: the cards of each list key, the unique entry
// texts, the back history and the phases of the automatic review.
#include "report/autoreview.h"
#include "report/cardlistquery.h"
#include "report/listhistory.h"
#include "report/uniquetexts.h"
#include "support_cardlist.h"

#include "core/appstate.h"
#include "core/serialdate.h"
#include "support/testdatafolder.h"

#include <QTest>

#include <memory>

class TstCardList : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        m_fixture = CardListFixture();
        m_fixture.make(*m_data);
    }
    void cleanup() { m_data.reset(); }

    void listKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("listCardIds");
        QTest::addColumn<QString>("cards");
        QTest::addColumn<QString>("texts");
        const QString number = CardListQuery::DefaultOrder;
        QTest::newRow("all: untitled card by number, equal titles counted")
            << "*All" << number << ""
            << "c1 c2 c3 c4 c5 c6 c7 c8 c9"
            << "Apple|apple (2)|#3|Tree|Tree (2)|Tree (3)|It's|f(x)|f(x) (2)";
        QTest::newRow("today: enabled, asked today") << "*Today" << number << ""
                                                     << "c1 c2 c5"
                                                     << "Apple|apple (2)|Tree";
        QTest::newRow("not passed: today and in box 1") << "*Not Passed" << number << ""
                                                        << "c1 c5"
                                                        << "Apple|Tree";
        QTest::newRow("list: the ids given, in the order asked") << "*List"
                                                                 << " order by title "
                                                                 << "( {c9}, {c1},{c3})"
                                                                 << "c3 c1 c9"
                                                                 << "#3|Apple|f(x)";
        QTest::newRow("list: words in the id list are dropped") << "*List" << number << "({c2},1 or 1=1)"
                                                                << "c2"
                                                                << "apple";
        QTest::newRow("list: empty") << "*List" << number << ""
                                     << ""
                                     << "";
        QTest::newRow("card id: untitled card has an empty entry") << "#{c3}" << number << ""
                                                                   << "c3"
                                                                   << "";
        QTest::newRow("card id with blanks") << "# {c5} " << number << ""
                                             << "c5"
                                             << "Tree";
        QTest::newRow("card id of another user: none") << "#{c11}" << number << ""
                                                       << ""
                                                       << "";
        QTest::newRow("card id that is gone") << "#999999" << number << ""
                                              << ""
                                              << "";
        QTest::newRow("title: open set first, then the user's other sets") << "Apple" << number << ""
                                                                           << "c1 c2 c10"
                                                                           << "Apple|apple (2)|Apple [Other]";
        QTest::newRow("title with an apostrophe") << "It's" << number << ""
                                                  << "c7"
                                                  << "It's";
        QTest::newRow("title of another user's card: none") << "Secret" << number << ""
                                                            << ""
                                                            << "";
        QTest::newRow("a # without a number is a title") << "#abc" << number << ""
                                                         << ""
                                                         << "";
        QTest::newRow("sorted by box, largest first")
            << "*All"
            << " order by boxnumber desc "
            << ""
            << "c6 c2 c7 c8 c9 c1 c3 c4 c5"
            << "Tree|apple|It's|f(x)|f(x) (2)|Apple (2)|#3|Tree (2)|Tree (3)";
        QTest::newRow("an order clause not offered sorts by number") << "*Today"
                                                                     << " order by 1; drop table flashcard"
                                                                     << ""
                                                                     << "c1 c2 c5"
                                                                     << "Apple|apple (2)|Tree";
    }
    void listKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, order);
        QFETCH(QString, listCardIds);
        QFETCH(QString, cards);
        QFETCH(QString, texts);
        const CardListQuery::Rows rows =
            CardListQuery::rows(m_fixture.expand(key), order, m_fixture.expand(listCardIds), m_fixture.user,
                                m_fixture.set, SerialDate::today());
        QStringList names;
        for (int id : rows.ids)
            names << m_fixture.ids.key(id);
        QCOMPARE(names.join(QLatin1Char(' ')), cards);
        QCOMPARE(rows.texts.join(QLatin1Char('|')), texts);
    }

    void nextCandidate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("next");
        QTest::newRow("plain") << "Tree"
                               << "Tree (2)";
        QTest::newRow("counted") << "Tree (2)"
                                 << "Tree (3)";
        QTest::newRow("two digits") << "Tree (9)"
                                    << "Tree (10)";
        QTest::newRow("brackets without a number") << "f(x)"
                                                   << "f(x) (2)";
        QTest::newRow("first bracket opens the number") << "f(x) (2)"
                                                        << "f(x) (2) (2)";
        QTest::newRow("only a number") << "(3)"
                                       << "(4)";
        QTest::newRow("too large a number") << "a (99999999999999999999)"
                                            << "a (99999999999999999999) (2)";
        QTest::newRow("empty") << ""
                               << " (2)";
    }
    void nextCandidate()
    {
        QFETCH(QString, text);
        QFETCH(QString, next);
        QCOMPARE(UniqueTexts::nextCandidate(text), next);
    }

    void uniqueTexts()
    {
        UniqueTexts texts;
        QCOMPARE(texts.add(QStringLiteral("Apple")), QStringLiteral("Apple"));
        QCOMPARE(texts.add(QStringLiteral("apple")), QStringLiteral("apple (2)"));
        QCOMPARE(texts.add(QStringLiteral("APPLE (2)")), QStringLiteral("APPLE (3)"));
        QCOMPARE(texts.add(QStringLiteral("Apple")), QStringLiteral("Apple (4)"));
        // Only the text before the first carriage return counts.
        QCOMPARE(texts.add(QStringLiteral("Pear\r\nsecond line")), QStringLiteral("Pear"));
        QCOMPARE(texts.add(QStringLiteral("pear")), QStringLiteral("pear (2)"));
        texts.clear();
        QCOMPARE(texts.add(QStringLiteral("apple")), QStringLiteral("apple"));
    }

    void manyEqualTitles()
    {
        // Each text is unique and the run counts on without gaps, also when texts of the run were
        // taken by hand in between.
        UniqueTexts texts;
        QSet<QString> seen;
        QString last;
        for (int i = 1; i <= 30000; ++i) {
            last = texts.add(i % 2 ? QStringLiteral("Tree") : QStringLiteral("tree"));
            QVERIFY(!seen.contains(last.toLower()));
            seen.insert(last.toLower());
            if (i == 100)
                QCOMPARE(texts.add(QStringLiteral("Tree (150)")), QStringLiteral("Tree (150)"));
        }
        QCOMPARE(last, QStringLiteral("tree (30001)"));
    }

    void history()
    {
        ListHistory h;
        QString key;
        QVERIFY(!h.stepBack(key));
        for (const char *k : {"A", "B", "C"})
            h.record(QLatin1String(k));
        QCOMPARE(h.position(), 3);
        QVERIFY(h.stepBack(key));
        QCOMPARE(key, QStringLiteral("B"));
        QCOMPARE(h.position(), 1); // the showing records B again at 2
        h.record(key);
        QVERIFY(h.stepBack(key));
        QCOMPARE(key, QStringLiteral("A"));
        h.record(key);
        QVERIFY(!h.stepBack(key)); // back from 1 closes the window

        // The 100th list goes to position 1 again.
        ListHistory wrap;
        for (int i = 1; i <= 100; ++i)
            wrap.record(QString::number(i));
        QCOMPARE(wrap.position(), 1);
        QCOMPARE(wrap.key(1), QStringLiteral("100"));
        QCOMPARE(wrap.key(99), QStringLiteral("99"));
    }

    // Ticks of the review timer, as a string of what each did: W wait, R read side B, S select
    // the entry (then its click), X stopped. A tick marked "-" in `noisy` is not quiet.
    void reviewPhases_data()
    {
        QTest::addColumn<int>("startAt");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("noisy");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("selected");
        QTest::newRow("whole list of three") << 0 << 3 << "........"
                                             << "RSRSRXWW"
                                             << "1 2";
        QTest::newRow("from the last entry") << 2 << 3 << "...."
                                             << "RXWW"
                                             << "";
        QTest::newRow("waits while sound plays") << 1 << 3 << "-.--...."
                                                 << "WRWWSRXW"
                                                 << "2";
    }
    void reviewPhases()
    {
        QFETCH(int, startAt);
        QFETCH(int, entries);
        QFETCH(QString, noisy);
        QFETCH(QString, steps);
        QFETCH(QString, selected);
        AutoReview review;
        review.buttonClicked(startAt);
        QVERIFY(review.running());
        QString did;
        QStringList picked;
        for (QChar c : noisy) {
            switch (review.tick(c == QLatin1Char('.'), entries, true)) {
            case AutoReview::Step::Wait:
                did += QLatin1Char('W');
                break;
            case AutoReview::Step::ReadSideB:
                did += QLatin1Char('R');
                break;
            case AutoReview::Step::Stopped:
                did += QLatin1Char('X');
                break;
            case AutoReview::Step::Select:
                did += QLatin1Char('S');
                picked << QString::number(review.index());
                review.entryChosen(); // the entry's click
                break;
            }
        }
        QCOMPARE(did, steps);
        QCOMPARE(picked.join(QLatin1Char(' ')), selected);
        QVERIFY(!review.running());
        QVERIFY(!review.timerActive());
    }

    void reviewReading()
    {
        AutoReview review;
        // An entry chosen with the review off: side B once, at the first quiet tick.
        review.entryChosen();
        QCOMPARE(review.tick(false, 3, true), AutoReview::Step::Wait);
        QCOMPARE(review.tick(true, 3, true), AutoReview::Step::ReadSideB);
        QVERIFY(!review.timerActive());
        QCOMPARE(review.tick(true, 3, true), AutoReview::Step::Wait);

        // The button while that reading is pending stops it; a second click starts the review.
        review.entryChosen();
        review.buttonClicked(0);
        QVERIFY(!review.timerActive());
        QVERIFY(!review.running());
        review.buttonClicked(0);
        QVERIFY(review.running());

        // A card being edited is not left; its side B is read again.
        QCOMPARE(review.tick(true, 3, false), AutoReview::Step::ReadSideB);
        QCOMPARE(review.tick(true, 3, false), AutoReview::Step::Wait);

        // After a review ran to the end, a new list of as many entries still reads side B.
        AutoReview ended;
        ended.buttonClicked(1);
        while (ended.running())
            if (ended.tick(true, 2, true) == AutoReview::Step::Select)
                ended.entryChosen();
        ended.newList();
        ended.entryChosen();
        QCOMPARE(ended.tick(true, 2, true), AutoReview::Step::ReadSideB);
        QCOMPARE(ended.index(), 0);
    }

private:
    std::unique_ptr<TestDataFolder> m_data;
    CardListFixture m_fixture;
};

QTEST_MAIN(TstCardList)
#include "tst_cardlist.moc"
