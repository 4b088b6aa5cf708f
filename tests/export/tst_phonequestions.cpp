#include "export/phonequestions.h"

#include "cards/flashcardrecord.h"
#include "core/appstate.h"
#include "platform/richtext/richtextbox.h"
#include "support/testdatafolder.h"

#include <QtTest>

#include <memory>

namespace {

const QString kChoose = QStringLiteral("\r\n\r\nChoose the best match.\r\n");
const QString kFill = QStringLiteral("\r\n\r\nFill in the blank with best match.\r\n");

QString plain(const QString &rtf)
{
    RichTextBox box;
    box.setTextRTF(rtf);
    return box.Text();
}

// The colour of the first occurrence of a text inside a rich text.
int colorOf(const QString &rtf, const QString &text)
{
    RichTextBox box;
    box.setTextRTF(rtf);
    box.Find(text);
    return box.SelColor().value_or(-1);
}

// Each draw takes the next value; 0 once they are used up.
std::function<double()> scripted(const QList<double> &values)
{
    auto left = std::make_shared<QList<double>>(values);
    return [left] { return left->isEmpty() ? 0.0 : left->takeFirst(); };
}

int addCard(const QString &a, const QString &b = QStringLiteral("x"))
{
    FlashCardRecord c;
    c.libraryid = appState().LibraryId();
    c.userid = appState().UserId();
    c.qnrtext = a;
    c.ansrtext = b;
    c.boxnumber = 1;
    return c.insert();
}

QString lines(int count, const QString &line)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << line;
    return out.join(QStringLiteral("\r\n"));
}

} // namespace

class TstPhoneQuestions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void delEnter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("collapsed");
        QTest::newRow("no breaks") << "word"
                                   << "word";
        QTest::newRow("two stay") << "a\r\n\r\nb"
                                  << "a\r\n\r\nb";
        QTest::newRow("three") << "a\r\n\r\n\r\nb"
                               << "a\r\n\r\nb";
        QTest::newRow("five") << "a" + lines(6, "") + "b"
                              << "a\r\n\r\nb";
        QTest::newRow("nineteen") << lines(20, "") << "\r\n\r\n";
        QTest::newRow("twenty keep three") << lines(21, "") << "\r\n\r\n\r\n";
        QTest::newRow("each run on its own") << "\r\n\r\n\r\na\r\nb" + lines(5, "") + "c"
                                             << "\r\n\r\na\r\nb\r\n\r\nc";
        QTest::newRow("a lone CR is no break") << "a\r\r\r\nb"
                                               << "a\r\r\r\nb";
    }
    void delEnter()
    {
        QFETCH(QString, text);
        QTEST(PhoneQuestions::DelEnter(text), "collapsed");
    }

    // The choice question without options, from side A's word and side B.
    void meaning_data()
    {
        QTest::addColumn<QString>("sideA");
        QTest::addColumn<QString>("sideB");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("promptColor");
        QTest::newRow("word and break stripped, example line replaced")
            << "apple"
            << "apple\r\na red fruit\r\nI ate an apple" << 5 << 1 << "a red fruit" + kChoose << 170;
        QTest::newRow("without options the example only goes")
            << "apple"
            << "apple\r\na red fruit\r\nI ate an apple" << 0 << 1 << "a red fruit" << -1;
        QTest::newRow("one line opening with the word")
            << "Apple "
            << "APPLE a red fruit" << 0 << 1 << " a red fruit" + kChoose << 255;
        QTest::newRow("word early on its only line: no question") << "cat"
                                                                  << "a cat sits" << 3 << 0 << "" << -1;
        QTest::newRow("word early, then lines without it")
            << "cat"
            << "a cat\r\nsmall pet\r\npurrs" << 3 << 1 << "small pet\r\npurrs" + kChoose << 255;
        QTest::newRow("meaning of 8 characters: no question")
            << "cat"
            << "pet xxxx\r\nthe cat purrs" << 3 << 0 << "" << -1;
        QTest::newRow("meaning of 9 characters")
            << "cat"
            << "pet xxxxx\r\nthe cat purrs" << 3 << 1 << "pet xxxxx" + kChoose << 170;
        QTest::newRow("the key is the first four letters")
            << "Elephant"
            << "a large grey animal\r\nthe ELEPhant's trunk" << 3 << 1 << "a large grey animal" + kChoose
            << 170;
        QTest::newRow("question marks: no question") << "c??t"
                                                     << "an animal" << 3 << 0 << "" << -1;
        QTest::newRow("one character: no question") << "c"
                                                    << "an animal" << 3 << 0 << "" << -1;
        QTest::newRow("two lines: no question") << "cat\r\nnoun"
                                                << "an animal" << 3 << 0 << "" << -1;
    }
    void meaning()
    {
        QFETCH(QString, sideA);
        QFETCH(QString, sideB);
        QFETCH(int, n);
        QFETCH(QString, question);
        QFETCH(int, promptColor);
        TestDataFolder data;
        data.addUserAndSet();
        const int card = addCard(sideA, sideB);
        addCard("dog"); // one other card: too few for options
        PhoneQuestions questions(scripted({}));
        QString got;
        QTEST(questions.GetMeaning(card, sideB, sideA, n, got), "result");
        QCOMPARE(got.isEmpty() ? QString() : plain(got), question);
        if (promptColor >= 0)
            QCOMPARE(colorOf(got, "Choose"), promptColor);
    }

    // A side A that is no word gives no fill-in question either.
    void noWordNoFill_data()
    {
        QTest::addColumn<QString>("sideA");
        QTest::newRow("question marks") << "ca??";
        QTest::newRow("one character") << "c";
        QTest::newRow("two lines") << "cat\r\nnoun";
    }
    void noWordNoFill()
    {
        QFETCH(QString, sideA);
        TestDataFolder data;
        data.addUserAndSet();
        for (const char *w : {"dog", "horse", "fish"})
            addCard(w);
        const QString sideB = "an animal\r\nThe cat sat on the warm mat all the day.";
        PhoneQuestions questions(scripted({}));
        QString got;
        QCOMPARE(questions.Getfill(addCard(sideA, sideB), sideB, sideA, 4, got), 0);
    }

    // The options: the first lines of side A of the nearest cards in id order (no jitter here),
    // the right answer at the drawn place, each on a line of its own ending with ".". The choice
    // question passes over first lines of 1 or more than 20 characters; the fill-in takes them.
    void options()
    {
        TestDataFolder data;
        data.addUserAndSet();
        addCard("dog");
        addCard("horse");
        addCard("a");
        addCard("a very long first line here");
        const QString sideB = "a small animal that purrs\r\nThe cat sat on the warm mat all day.\r\n\r\nmore";
        const int cat = addCard("cat", sideB);
        addCard("bird\r\nsecond line");
        addCard("fish");
        addCard("mouse");
        addCard("lion");

        // Eight cards are ordered by distance, then the place of the right answer: 3 of 5.
        PhoneQuestions choice(scripted(QList<double>(8, 0.0) + QList<double>{0.5}));
        QString question;
        QCOMPARE(choice.GetMeaning(cat, sideB, "cat", 5, question), 3);
        QCOMPARE(plain(question), "a small animal that purrs" + kChoose +
                                      "(1) bird.\r\n(2) fish.\r\n(3) cat.\r\n(4) horse.\r\n(5) mouse.\r\n");
        QCOMPARE(colorOf(question, "Choose"), 170);
        QCOMPARE(colorOf(question, "horse"), 0);

        // The sentence is drawn first.
        PhoneQuestions fill(scripted(QList<double>(9, 0.0) + QList<double>{0.5}));
        QCOMPARE(fill.Getfill(cat, sideB, "cat", 5, question), 1);
        QCOMPARE(plain(question),
                 "The .....  sat on the warm mat all day." + kFill +
                     "(1) a very long first line here.\r\n(2) bird.\r\n(3) cat.\r\n(4) a.\r\n"
                     "(5) fish.\r\n");

        // Too few wanted: the choice question stands without options, the fill-in is none.
        PhoneQuestions few(scripted({}));
        QCOMPARE(few.GetMeaning(cat, sideB, "cat", 2, question), 1);
        QCOMPARE(few.Getfill(cat, sideB, "cat", 2, question), 0);
    }

    // The sentences of a fill-in question: from the line where the word stands to the line of
    // the key's next occurrence; at least 30 characters; at most 100 of them.
    void fill_data()
    {
        QTest::addColumn<QString>("sideB");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("question"); // before the prompt; empty: no question
        QTest::newRow("29 characters: dropped") << "meaning\r\nI ate an apple on a warm day." << 3 << "";
        QTest::newRow("30 characters: kept")
            << "meaning\r\nI ate an apple on a sunny day." << 3 << "I ate an .....  on a sunny day.";
        QTest::newRow("word only at the very first character")
            << "apple trees grow in the garden all year long" << 3 << "";
        QTest::newRow("no options wanted") << "meaning\r\nI ate an apple on a sunny day." << 0 << "";
        QTest::newRow("the sentence ends where the key's next line begins")
            << "meaning\r\nI ate an apple on a sunny day.\r\napplication forms were filled in here" << 3
            << "I ate an .....  on a sunny day.";
        QTest::newRow("its first paragraph only")
            << "meaning\r\nI ate an apple on a sunny day.\r\n\r\nMore after an empty line." << 3
            << "I ate an .....  on a sunny day.";
        QTest::newRow("a first paragraph under 30: none")
            << "meaning\r\nI ate an apple on a day.\r\n\r\nMore after an empty line, long enough." << 3 << "";
        QTest::newRow("100 sentences") << "x\r\n" + lines(100, "I ate an apple on a sunny day in May") << 3
                                       << "I ate an .....  on a sunny day in May";
        QTest::newRow("101 sentences: none")
            << "x\r\n" + lines(101, "I ate an apple on a sunny day in May") << 3 << "";
    }
    void fill()
    {
        QFETCH(QString, sideB);
        QFETCH(int, n);
        QFETCH(QString, question);
        TestDataFolder data;
        data.addUserAndSet();
        for (const char *w : {"dog", "horse", "fish"})
            addCard(w);
        const int apple = addCard("apple", sideB);
        PhoneQuestions questions(scripted({}));
        QString got;
        const int result = questions.Getfill(apple, sideB, "apple", n, got);
        QCOMPARE(result, question.isEmpty() ? 0 : 1);
        if (result)
            QVERIFY2(plain(got).startsWith(question + kFill), qPrintable(plain(got)));
    }
};

QTEST_MAIN(TstPhoneQuestions)
#include "tst_phonequestions.moc"
