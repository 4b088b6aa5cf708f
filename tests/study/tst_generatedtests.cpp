#include "support_generatedtests.h"

#include "study/generatedtests.h"
#include "study/quendal.h"
#include "study/randomsource.h"
#include "study/studydisplay.h"
#include "study/testanswer.h"
#include "support/hangguard.h"
#include "support/testpaths.h"

#include "cards/detailtags.h"
#include "cards/flashcardrecord.h"
#include "cards/mediastore.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagefile.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "support/testdatafolder.h"

#include <QLabel>
#include <QtTest>

namespace {

const QStringList kWords = {QStringLiteral("dog"),   QStringLiteral("horse"), QStringLiteral("bird"),
                            QStringLiteral("fish"),  QStringLiteral("mouse"), QStringLiteral("lion"),
                            QStringLiteral("tiger"), QStringLiteral("wolf"),  QStringLiteral("bear"),
                            QStringLiteral("fox"),   QStringLiteral("owl"),   QStringLiteral("ant")};

const QString kChoose = QStringLiteral("\r\n\r\nChoose the best match.\r\n");
const QString kFill = QStringLiteral("\r\n\r\nFill in the blank with best match.\r\n");

// The question part of a test text: everything before the option block.
QString questionOf(const QString &testText)
{
    const QString text = plainText(testText);
    return text.left(text.indexOf(QStringLiteral("\r\n\r\nOPTIONS")));
}

// What stands after each label of the option block, in label order.
QStringList offered(const QString &testText)
{
    const QString text = plainText(testText);
    const QString block = text.mid(text.indexOf(QStringLiteral("OPTIONS")));
    QStringList out;
    for (int i = 0; i <= 9; ++i) {
        const QString l = QStringLiteral("(%1) ").arg(i);
        const qsizetype at = block.indexOf(l);
        const qsizetype end = block.indexOf(QLatin1String("\r\n"), at);
        out << block.mid(at + l.size(), end < 0 ? -1 : end - at - l.size());
    }
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// The colour of the first occurrence of a text inside a rich text.
int colorOf(const QString &rtf, const QString &text)
{
    RichTextBox box;
    box.setTextRTF(rtf);
    box.Find(text);
    return box.SelColor().value_or(-1);
}

// A scripted source: zeros for the draws that order the nearby cards, then the given values.
RandomSource script(int zeros, const QList<double> &then = {})
{
    return RandomSource::scripted(QList<double>(zeros, 0.0) + then);
}

} // namespace

class TstGeneratedTests : public QObject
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
    void cleanup() { Prompt::clear(); }

    // The question of the choice test from side B, for the word "cat".
    void choiceQuestion_data()
    {
        QTest::addColumn<QString>("sideA");
        QTest::addColumn<QString>("sideB");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("headingColor");

        QTest::newRow("empty line and the word stripped, stem gone")
            << "cat"
            << "\r\ncat: a small animal" << 3 << ": a small animal" + kChoose << 255;
        QTest::newRow("word repeated at the start, any case")
            << "cat"
            << "Catcat\r\n\r\na pet that purrs" << 3 << "a pet that purrs" + kChoose << 255;
        QTest::newRow("stem early: its line dropped")
            << "cat"
            << "a cat\r\na small pet" << 3 << "a small pet" + kChoose << 255;
        QTest::newRow("stem early, no line break: no test") << "cat"
                                                            << "a cat" << 0 << QString() << 0;
        QTest::newRow("stem late on the first line: heading first")
            << "cat"
            << "a small animal, like a cat" << 2 << kChoose + "a small animal, like a cat" << 255;
        QTest::newRow("stem on line 3, break at 10 or later")
            << "cat"
            << "a furry pet\r\nlives indoors\r\nthe cat purrs" << 3
            << "a furry pet\r\nlives indoors" + kChoose << 170;
        QTest::newRow("stem on line 2, break at 9 or earlier")
            << "cat"
            << "a pet\r\nthe cat purrs" << 2 << "a pet" + kChoose << 255;
        QTest::newRow("stem inside a longer word counts")
            << "cat"
            << "to link end to end, as in concatenate" << 2
            << kChoose + "to link end to end, as in concatenate" << 255;
        QTest::newRow("stem is the first 4 letters, lower case")
            << "Elephant"
            << "a large grey animal\r\nthe ELEPhant's trunk" << 3 << "a large grey animal" + kChoose << 170;
        QTest::newRow("only side A's first line is the word")
            << "cat\r\nnoun, plural cats"
            << "an animal that purrs" << 3 << "an animal that purrs" + kChoose << 255;
        QTest::newRow("two question marks: no test") << "c??t"
                                                     << "an animal" << 0 << QString() << 0;
        QTest::newRow("one character: no test") << "c"
                                                << "an animal" << 0 << QString() << 0;
        QTest::newRow("side A RTF") << toRtf("cat\r\nnoun") << toRtf("a cat\r\na small pet") << 3
                                    << "a small pet" + kChoose << 255;
    }
    void choiceQuestion()
    {
        QFETCH(QString, sideA);
        QFETCH(QString, sideB);
        QFETCH(int, result);
        QFETCH(QString, question);
        QFETCH(int, headingColor);
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        const int card = addTextCard(sideA, sideB);
        addOptionCards(kWords.mid(0, 6));

        RandomSource random = RandomSource::scripted({});
        GeneratedTests tests(random);
        QString detail, text;
        QCOMPARE(tests.GetMeaning(card, sideB, sideA, detail, text), result);
        if (result == 0)
            return;
        QCOMPARE(questionOf(text), question);
        QCOMPARE(colorOf(text, QStringLiteral("Choose the best match.")), headingColor);
    }

    // The options: nearby cards' first lines of 2 to 20 characters, at most 9; the right one in
    // the slot the random draw gives, its label one less than the slot.
    void choiceOptions_data()
    {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<double>("slotDraw");
        QTest::addColumn<QStringList>("expected"); // what stands after (0), (1), ...; empty: no test

        QTest::newRow("12 usable: 9 offered, right one first")
            << kWords << 0.0
            << QStringList{"cat", "dog", "horse", "bird", "fish", "mouse", "lion", "tiger", "wolf", "bear"};
        QTest::newRow("12 usable: right one last")
            << kWords << 0.99
            << QStringList{"dog", "horse", "bird", "fish", "mouse", "lion", "tiger", "wolf", "bear", "cat"};
        QTest::newRow("5 usable: right one in slot 3 of 6")
            << kWords.mid(0, 5) << 0.4 << QStringList{"dog", "horse", "cat", "bird", "fish", "mouse"};
        QTest::newRow("too short and too long lines are passed over")
            << QStringList{"d",    "dog",  "a line that is too long", "horse",
                           "bird", "fish", "twenty characters ok",    "x\r\nsecond line"}
            << 0.0 << QStringList{"cat", "dog", "horse", "bird", "fish", "twenty characters ok"};
        QTest::newRow("only 4 usable: no test")
            << QStringList{"dog", "horse", "bird", "fish", "a line that is too long", "z"} << 0.0
            << QStringList{};
        QTest::newRow("equal texts may be offered twice")
            << QStringList{"dog", "dog", "cat", "bird", "fish"} << 0.0
            << QStringList{"cat", "dog", "dog", "cat", "bird", "fish"};
    }
    void choiceOptions()
    {
        QFETCH(QStringList, others);
        QFETCH(double, slotDraw);
        QFETCH(QStringList, expected);
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        const QString sideA = toRtf(QStringLiteral("cat"));
        const QString sideB = QStringLiteral("an animal that purrs");
        const int card = addTextCard(sideA, sideB);
        addOptionCards(others);

        RandomSource random = script(int(others.size()), {slotDraw});
        GeneratedTests tests(random);
        QString detail, text;
        const int result = tests.GetMeaning(card, sideB, sideA, detail, text);
        if (expected.isEmpty()) {
            QCOMPARE(result, 0);
            return;
        }
        QCOMPARE(result, 3);
        QCOMPARE(offered(text), expected);

        // Every label in the detail, last slot first; the right one by its label.
        QStringList answers;
        const int n = GetDetailAnswers(detail, answers);
        QCOMPARE(n, int(expected.size()));
        for (int k = 1; k <= n; ++k)
            QCOMPARE(answers.at(k), QStringLiteral("(%1)").arg(n - k));
        const int slot = int(slotDraw * n) + 1;
        QCOMPARE(GetDetailCorrectAnswer(detail), QStringLiteral("(%1)").arg(slot - 1));
        QCOMPARE(expected.at(slot - 1), QStringLiteral("cat"));
    }

    // The option block templates the program ships hold every label with its blank: ten options
    // fill (0) to (9).
    void shippedOptionTemplates_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("fa") << QStringLiteral("fa");
    }
    void shippedOptionTemplates()
    {
        QFETCH(QString, language);
        QString block;
        const auto rows = LanguageFile::readSource(TestPaths::source() + QStringLiteral("/resources/lang/") +
                                                   language + QStringLiteral(".txt"));
        for (const LanguageFile::Row &r : rows)
            if (r.key == QLatin1String("%297%"))
                block = r.text;
        QVERIFY(!block.isEmpty());
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        appState().languageText.setValue(QStringLiteral("%297%"), block);
        const QString sideB = QStringLiteral("an animal that purrs");
        const int card = addTextCard(QStringLiteral("cat"), sideB);
        addOptionCards(kWords);
        RandomSource random = script(int(kWords.size()), {0.99});
        GeneratedTests tests(random);
        QString detail, text;
        QCOMPARE(tests.GetMeaning(card, sideB, QStringLiteral("cat"), detail, text), 3);
        const QString plain = plainText(text);
        const QStringList expected{"dog",  "horse", "bird", "fish", "mouse",
                                   "lion", "tiger", "wolf", "bear", "cat"};
        for (int k = 0; k < 10; ++k)
            QVERIFY2(plain.contains(QStringLiteral("(%1) ").arg(k) + expected.at(k)), qPrintable(plain));
        QCOMPARE(GetDetailCorrectAnswer(detail), QStringLiteral("(9)"));
    }

    // A label that side B itself holds is not mistaken for the option block's.
    void labelsInTheQuestion()
    {
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        const QString sideB = QStringLiteral("(1) an animal (2) a pet");
        const int card = addTextCard(QStringLiteral("cat"), sideB);
        addOptionCards(kWords.mid(0, 5));
        RandomSource random = RandomSource::scripted({});
        GeneratedTests tests(random);
        QString detail, text;
        QCOMPARE(tests.GetMeaning(card, sideB, QStringLiteral("cat"), detail, text), 3);
        QCOMPARE(questionOf(text), sideB + kChoose);
        QCOMPARE(offered(text), (QStringList{"cat", "dog", "horse", "bird", "fish", "mouse"}));
    }

    // The option block is one format; the test's paragraphs take their script's direction, the
    // first letter's after the option's number and a quotation mark.
    void choiceFormats()
    {
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        const QString sideB = QStringLiteral("a pet\r\nthe cat purrs");
        const int card = addTextCard(QStringLiteral("cat"), sideB);
        addOptionCards({QStringLiteral("dog"), QStringLiteral("horse"),
                        QStringLiteral("\u00ab\u06af\u0631\u0628\u0647 \u0633\u06cc\u0627\u0647\u00bb"),
                        QStringLiteral("fish"), QStringLiteral("mouse")});
        RandomSource random = RandomSource::scripted({});
        GeneratedTests tests(random);
        QString detail, text;
        QCOMPARE(tests.GetMeaning(card, sideB, QStringLiteral("cat"), detail, text), 2);
        RichTextBox box;
        box.setTextRTF(text);
        box.Find(QStringLiteral("OPTIONS"));
        box.setSelLength(int(box.Text().size()) - box.SelStart());
        QCOMPARE(box.SelFontSize().value_or(0), 12.0);
        QCOMPARE(box.SelColor().value_or(-1), 0);
        QCOMPARE(box.SelBold().value_or(true), false);
        box.Find(QStringLiteral("Choose the best match."));
        QCOMPARE(box.SelFontSize().value_or(0), 11.0);
        QCOMPARE(box.SelFontName().value_or(QString()).toLower(), QStringLiteral("tahoma"));
        box.Find(QStringLiteral("\u06af\u0631\u0628\u0647 \u0633\u06cc\u0627\u0647"));
        QCOMPARE(box.selRightToLeft().value_or(false), true);
        box.Find(QStringLiteral("horse"));
        QCOMPARE(box.selRightToLeft().value_or(true), false);
    }

    // The nearby order: nearest ids first, each shifted by up to 35; only cards in a box of this
    // set, disabled ones included.
    void nearbyOrder()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        QList<int> ids;
        for (int i = 0; i < 60; ++i)
            ids << addTextCard(QStringLiteral("w%1").arg(i), QString(), i == 3 ? 0 : 2);
        Database::exec(QStringLiteral("UPDATE flashcard SET disabled=1 WHERE id=?"), {ids.at(12)});
        const int card = ids.at(10);
        const int otherSet = data.addUserAndSet(QStringLiteral("other"), QStringLiteral("Other"));
        addTextCard(QStringLiteral("elsewhere"), QString());
        appState().SetLibraryId(set);
        QVERIFY(otherSet != set);

        RandomSource zeros = RandomSource::scripted({});
        GeneratedTests plain(zeros);
        const QList<int> order = plain.nearbyCards(card, false);
        QCOMPARE(order.size(), 58); // not the card, not the box-0 card, not the other set's
        QCOMPARE(zeros.draws(), 58);
        QCOMPARE(order.mid(0, 5), (QList<int>{ids.at(9), ids.at(11), ids.at(8), ids.at(12), ids.at(7)}));

        QSet<QList<int>> orders;
        for (quint32 seed = 1; seed <= 20; ++seed) {
            RandomSource random(seed);
            GeneratedTests tests(random);
            const QList<int> shuffled = tests.nearbyCards(card, false);
            QCOMPARE(shuffled.size(), 58);
            orders.insert(shuffled);
            // Each key |id - card + 35r| lies within 35 of the distance, so an earlier card is
            // never more than 70 ids further off than a later one.
            for (int i = 1; i < shuffled.size(); ++i)
                QVERIFY(std::abs(shuffled.at(i - 1) - card) <= std::abs(shuffled.at(i) - card) + 70);
        }
        QVERIFY(orders.size() > 10);
        // The same seed, the same order.
        RandomSource first(5), second(5);
        QCOMPARE(GeneratedTests(first).nearbyCards(card, false),
                 GeneratedTests(second).nearbyCards(card, false));
    }

    // The fill-in test: the passage, the blank and the heading.
    void fillQuestion_data()
    {
        QTest::addColumn<QString>("sideA");
        QTest::addColumn<QString>("sideB");
        QTest::addColumn<double>("pick");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("question");

        const QString purr = QStringLiteral("the cat sat on the mat and purred softly");
        QTest::newRow("one line of 40")
            << "cat" << purr << 0.0 << 1 << "the .....  sat on the mat and purred softly" + kFill;
        QTest::newRow("other capitals") << "cat"
                                        << "The Cat sat on the mat and purred softly" << 0.0 << 1
                                        << "The .....  sat on the mat and purred softly" + kFill;
        QTest::newRow("word inside a longer word") << "cat"
                                                   << "we concatenate the two lists of items here" << 0.0 << 1
                                                   << "we con..... enate the two lists of items here" + kFill;
        QTest::newRow("only at the very first character")
            << "cat"
            << "cat sat on the mat and purred softly" << 0.0 << 0 << QString();
        QTest::newRow("stem only in longer words")
            << "catalogue"
            << "a cat, a catalog, and more words to make it long" << 0.0 << 0 << QString();
        QTest::newRow("passage of 30 stays")
            << "cat"
            << "a cat " + QString(24, 'x') << 0.0 << 1 << "a .....  " + QString(24, 'x') + kFill;
        QTest::newRow("passage of 29 dropped") << "cat"
                                               << "a cat " + QString(23, 'x') << 0.0 << 0 << QString();
        QTest::newRow("passage ends before the next occurrence's line")
            << "cat"
            << "intro\r\n" + purr + "\r\nmore text here\r\nand a cat again, but a short one" << 0.0 << 1
            << "the .....  sat on the mat and purred softly\r\nmore text here" + kFill;
        QTest::newRow("second passage picked")
            << "cat"
            << "intro\r\n" + purr + "\r\nmore text\r\nand a cat again, on a line long enough" << 0.6 << 1
            << "and a .....  again, on a line long enough" + kFill;
        QTest::newRow("word twice on a line: one passage from its start")
            << "cat"
            << "a cat and a cat, both asleep on the mat" << 0.9 << 1
            << "a .....  and a cat, both asleep on the mat" + kFill;
        QTest::newRow("empty line: first paragraph only")
            << "cat" << purr + "\r\n\r\nsecond paragraph of the passage" << 0.0 << 1
            << "the .....  sat on the mat and purred softly" + kFill;
        QTest::newRow("first paragraph too short after the cut")
            << "cat"
            << "a cat sat\r\n\r\nsecond paragraph of the passage" << 0.0 << 0 << QString();
        QTest::newRow("side A begins with a line break") << "\r\ncat" << purr << 0.0 << 0 << QString();
        QTest::newRow("two question marks") << "ca??t" << purr << 0.0 << 0 << QString();
        QTest::newRow("stem of a long word")
            << "purred" << purr << 0.0 << 1 << "the cat sat on the mat and .....  softly" + kFill;
    }
    void fillQuestion()
    {
        QFETCH(QString, sideA);
        QFETCH(QString, sideB);
        QFETCH(double, pick);
        QFETCH(int, result);
        QFETCH(QString, question);
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        const int card = addTextCard(sideA, sideB);
        addOptionCards(kWords.mid(0, 5));

        RandomSource random = RandomSource::scripted({pick});
        GeneratedTests tests(random);
        QString detail, text;
        QCOMPARE(tests.Getfill(card, sideB, sideA, detail, text), result);
        if (result == 0)
            return;
        QCOMPARE(questionOf(text), question);
        QCOMPARE(colorOf(text, QStringLiteral("Fill in the blank with best match.")), 170);
        // The whole test at 14 points, nothing bold.
        RichTextBox box;
        box.setTextRTF(text);
        box.setSelStart(0);
        box.setSelLength(int(box.Text().size()));
        QCOMPARE(box.SelFontSize().value_or(0), 14.0);
        QCOMPARE(box.SelBold().value_or(true), false);
    }

    // The passages stop at 100: later occurrences are not looked at.
    void fillPassageLimit()
    {
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        QStringList lines;
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("line %1: the cat sat on the mat and purred")
                         .arg(i, 3, 10, QLatin1Char('0'));
        const QString sideB = lines.join(QLatin1String("\r\n"));
        const int card = addTextCard(QStringLiteral("cat"), sideB);
        addOptionCards(kWords.mid(0, 5));
        RandomSource random = RandomSource::scripted({0.9999});
        GeneratedTests tests(random);
        QString detail, text;
        QCOMPARE(tests.Getfill(card, sideB, QStringLiteral("cat"), detail, text), 1);
        QCOMPARE(questionOf(text), QStringLiteral("line 100: the .....  sat on the mat and purred") + kFill);
    }

    // The fill-in options: every nearby card's first line, whatever its length; at least 5.
    void fillOptions_data()
    {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<double>("slotDraw");
        QTest::addColumn<QStringList>("expected");

        const QString longLine = QStringLiteral("a first line of forty characters exactly");
        QTest::newRow("long and short lines offered")
            << QStringList{longLine, "d", "dog", "horse", "bird"} << 0.5
            << QStringList{longLine, "d", "dog", "cat", "horse", "bird"};
        QTest::newRow("12 others: 9 offered")
            << kWords << 0.0
            << QStringList{"cat", "dog", "horse", "bird", "fish", "mouse", "lion", "tiger", "wolf", "bear"};
        QTest::newRow("4 others: no test") << kWords.mid(0, 4) << 0.0 << QStringList{};
    }
    void fillOptions()
    {
        QFETCH(QStringList, others);
        QFETCH(double, slotDraw);
        QFETCH(QStringList, expected);
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        const QString sideB = QStringLiteral("the cat sat on the mat and purred softly");
        const int card = addTextCard(QStringLiteral("cat"), sideB);
        addOptionCards(others);
        addTextCard(QStringLiteral("new card"), QString(), 0); // box 0: never offered

        RandomSource random = script(1 + int(others.size()), {slotDraw});
        GeneratedTests tests(random);
        QString detail, text;
        const int result = tests.Getfill(card, sideB, QStringLiteral("cat"), detail, text);
        if (expected.isEmpty()) {
            QCOMPARE(result, 0);
            return;
        }
        QCOMPARE(result, 1);
        QCOMPARE(offered(text), expected);
        QCOMPARE(GetDetailCorrectAnswer(detail),
                 QStringLiteral("(%1)").arg(expected.indexOf(QStringLiteral("cat"))));
    }

    // A side A kept in its text file is read from there, in the test and among the options.
    void sideTextFromFile()
    {
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        const QString sideB = QStringLiteral("the cat sat on the mat and purred softly");
        const QString longSideA = toRtf(QStringLiteral("cat\r\n") + QString(4000, 'x'));
        const int card = addTextCard(longSideA, sideB, 2, QStringLiteral("cat"));
        addOptionCards(kWords.mid(0, 4));
        addTextCard(toRtf(QStringLiteral("eagle\r\n") + QString(4000, 'y')), QString(), 2,
                    QStringLiteral("eagle"));
        const auto record = FlashCardRecord::load(card);
        QVERIFY(record);
        QCOMPARE(record->qnrtext, QStringLiteral("File"));
        QCOMPARE(GeneratedTests::sideText(record->qnrtext, record->guid, 0), longSideA);

        RandomSource random = RandomSource::scripted({});
        GeneratedTests tests(random);
        QString detail, text;
        QCOMPARE(tests.Getfill(card, sideB, GeneratedTests::sideText(record->qnrtext, record->guid, 0),
                               detail, text),
                 1);
        QCOMPARE(offered(text), (QStringList{"cat", "dog", "horse", "bird", "fish", "eagle"}));
    }

    // The picture test: the card's own picture among those of nearby cards.
    void pictureTest_data()
    {
        QTest::addColumn<QString>("ownTitle");
        QTest::addColumn<QString>("ownPicture");
        QTest::addColumn<QStringList>("others"); // title:picture:size[:box[:disabled]]
        QTest::addColumn<double>("placeDraw");
        QTest::addColumn<QString>("expected"); // pictures in place order after the place; empty: none

        const QStringList three{"dog:d.png:10", "horse:h.png:11", "bird:b.png:12"};
        QTest::newRow("3 others, right one first") << "cat"
                                                   << "c.png" << three << 0.0 << "1|c|d|h|b";
        QTest::newRow("3 others, right one last") << "cat"
                                                  << "c.png" << three << 0.99 << "4|d|h|b|c";
        QTest::newRow("3 others, right one second") << "cat"
                                                    << "c.png" << three << 0.3 << "2|d|c|h|b";
        QTest::newRow("9 others: 5 taken")
            << "cat"
            << "c.png" << QStringList{"a1:1.png:1", "a2:2.png:2", "a3:3.png:3", "a4:4.png:4", "a5:5.png:5",
                                      "a6:6.png:6", "a7:7.png:7", "a8:8.png:8", "a9:9.png:9"}
            << 0.5 << "4|1|2|3|c|4|5";
        QTest::newRow("no side-B picture") << "cat"
                                           << "" << three << 0.0 << "";
        QTest::newRow("equal sizes: the first only")
            << "cat"
            << "c.png" << QStringList{"dog:d.png:10", "dog2:d2.png:10", "horse:h.png:11", "bird:b.png:12"}
            << 0.0 << "1|c|d|h|b";
        QTest::newRow("same size as the card's own is offered")
            << "cat"
            << "c.png" << QStringList{"dog:d.png:50", "horse:h.png:11", "bird:b.png:12"} << 0.0
            << "1|c|d|h|b";
        QTest::newRow("same title never offered")
            << "cat"
            << "c.png" << QStringList{"cat:d.png:10", "horse:h.png:11", "bird:b.png:12"} << 0.0 << "";
        QTest::newRow("untitled rows passed over")
            << "cat"
            << "c.png" << QStringList{":d.png:10", "horse:h.png:11", "bird:b.png:12", "fish:f.png:13"} << 0.0
            << "1|c|h|b|f";
        QTest::newRow("card without a title: none") << ""
                                                    << "c.png" << three << 0.0 << "";
        QTest::newRow("box 0 never, disabled can")
            << "cat"
            << "c.png"
            << QStringList{"dog:d.png:10:0", "horse:h.png:11:2:1", "bird:b.png:12", "fish:f.png:13"} << 0.0
            << "1|c|h|b|f";
        QTest::newRow("missing file passed over")
            << "cat"
            << "c.png" << QStringList{"dog:d.png:-1", "horse:h.png:11", "bird:b.png:12", "fish:f.png:13"}
            << 0.0 << "1|c|h|b|f";
        QTest::newRow("a name with a path passed over")
            << "cat"
            << "c.png" << QStringList{"dog:../d.png:-1", "horse:h.png:11", "bird:b.png:12"} << 0.0 << "";
    }
    void pictureTest()
    {
        QFETCH(QString, ownTitle);
        QFETCH(QString, ownPicture);
        QFETCH(QStringList, others);
        QFETCH(double, placeDraw);
        QFETCH(QString, expected);
        TestDataFolder data;
        data.addUserAndSet();
        const int card = addPictureCard(ownTitle, ownPicture, ownPicture.isEmpty() ? -1 : 50);
        QHash<QString, QString> guids; // picture stem -> guid
        guids[QStringLiteral("c")] = FlashCardRecord::load(card)->guid;
        int rows = 0;
        for (const QString &o : others) {
            const QStringList f = o.split(QLatin1Char(':'));
            const int id =
                addPictureCard(f.at(0), f.at(1), f.at(2).toInt(), f.size() > 3 ? f.at(3).toInt() : 2);
            if (f.size() > 4)
                Database::exec(QStringLiteral("UPDATE flashcard SET disabled=1 WHERE id=?"), {id});
            if (f.at(0).isEmpty()) // untitled: the card's side A is its title by default
                Database::exec(QStringLiteral("UPDATE flashcard SET title='' WHERE id=?"), {id});
            guids[f.at(1).section(QLatin1Char('.'), 0, 0)] = FlashCardRecord::load(id)->guid;
            if (f.size() < 4 || f.at(3).toInt() > 0)
                ++rows;
        }

        RandomSource random = script(ownPicture.isEmpty() || ownTitle.isEmpty() ? 0 : rows, {placeDraw});
        GeneratedTests tests(random);
        QString sideA, audio, pictures;
        const int result = tests.GetTestImage(card, sideA, audio, pictures);
        // Side A's text and audio come out whether or not a test was built.
        QCOMPARE(sideA, ownTitle);
        QCOMPARE(audio, ownTitle + QStringLiteral(".mp3"));
        if (expected.isEmpty()) {
            QCOMPARE(result, 0);
            return;
        }
        QCOMPARE(result, 1);
        QStringList parts = expected.split(QLatin1Char('|'));
        QString list = parts.takeFirst() + QLatin1Char('|');
        for (const QString &p : parts)
            list += p + QStringLiteral(".png|") + guids.value(p) + QStringLiteral("|0|");
        QCOMPARE(pictures, list);
    }

    void pictureTestMissingCard()
    {
        TestDataFolder data;
        data.addUserAndSet();
        RandomSource random = RandomSource::scripted({});
        GeneratedTests tests(random);
        QString sideA = QStringLiteral("old"), audio = QStringLiteral("old"),
                pictures = QStringLiteral("old");
        QCOMPARE(tests.GetTestImage(9999, sideA, audio, pictures), 0);
        QVERIFY(sideA.isEmpty() && audio.isEmpty() && pictures.isEmpty());
    }

    // Which text test is shown for the builders' results.
    void pickTextTest_data()
    {
        QTest::addColumn<int>("fill");
        QTest::addColumn<int>("meaning");
        QTest::addColumn<bool>("media");
        QTest::addColumn<double>("draw");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("draws");

        QTest::newRow("nothing built") << 0 << 0 << false << 0.9 << int(StudyDisplay::CardItself) << 0;
        QTest::newRow("choice hiding the word")
            << 0 << 3 << false << 0.9 << int(StudyDisplay::ChoiceTest) << 0;
        QTest::newRow("choice showing the word")
            << 0 << 2 << false << 0.9 << int(StudyDisplay::CardItself) << 0;
        QTest::newRow("choice showing the word, side B picture")
            << 0 << 2 << true << 0.9 << int(StudyDisplay::CardItself) << 0;
        QTest::newRow("fill alone") << 1 << 0 << false << 0.9 << int(StudyDisplay::FillTest) << 0;
        QTest::newRow("fill for a choice showing the word")
            << 1 << 2 << false << 0.9 << int(StudyDisplay::FillTest) << 0;
        QTest::newRow("both usable, draw above half")
            << 1 << 3 << false << 0.51 << int(StudyDisplay::FillTest) << 1;
        QTest::newRow("both usable, draw at half")
            << 1 << 3 << false << 0.5 << int(StudyDisplay::ChoiceTest) << 1;
        QTest::newRow("word in sight but media: still the fill")
            << 1 << 2 << true << 0.1 << int(StudyDisplay::FillTest) << 1;
    }
    void pickTextTest()
    {
        QFETCH(int, fill);
        QFETCH(int, meaning);
        QFETCH(bool, media);
        QFETCH(double, draw);
        QFETCH(int, kind);
        QFETCH(int, draws);
        RandomSource random = RandomSource::scripted({draw});
        QCOMPARE(int(StudyDisplay::pickTextTest(fill, meaning, media, random)), kind);
        QCOMPARE(random.draws(), draws);
    }

    // The display of a due card for the set's test bits.
    void display_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("flashmod");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("picture"); // the card has a side-B picture with 3 nearby ones
        QTest::addColumn<QString>("sideB");
        QTest::addColumn<double>("half"); // the draw between two usable text tests
        QTest::addColumn<int>("kind");

        // Both usable; the choice question hides the word (heading after line 1).
        const QString hides = QStringLiteral("a pet that purrs\r\nmy cat sat on the mat and purred softly");
        // The fill-in test usable; the choice question leaves the word in sight.
        const QString shows =
            QStringLiteral("a furry pet, much like a small cat\r\nthat purrs on the mat all day");
        const int all = TestImage | TestFillBlank | TestChooseBest;
        QTest::newRow("box 1 never") << 1 << 1 << all << true << hides << 0.0
                                     << int(StudyDisplay::CardItself);
        QTest::newRow("choose-answer card never")
            << 3 << 3 << all << true << hides << 0.0 << int(StudyDisplay::CardItself);
        QTest::newRow("picture wins")
            << 2 << 1 << all << true << hides << 0.0 << int(StudyDisplay::PictureTest);
        QTest::newRow("no bits: the card")
            << 2 << 1 << 0 << true << hides << 0.0 << int(StudyDisplay::CardItself);
        QTest::newRow("side B only: the card")
            << 2 << 1 << int(AskSideB) << true << hides << 0.0 << int(StudyDisplay::CardItself);
        QTest::newRow("no picture: the text tests, choice")
            << 2 << 1 << all << false << hides << 0.5 << int(StudyDisplay::ChoiceTest);
        QTest::newRow("no picture: the text tests, fill")
            << 2 << 1 << all << false << hides << 0.7 << int(StudyDisplay::FillTest);
        QTest::newRow("choice alone, word hidden")
            << 2 << 1 << int(TestChooseBest) << false << hides << 0.0 << int(StudyDisplay::ChoiceTest);
        QTest::newRow("choice alone, word in sight")
            << 2 << 1 << int(TestChooseBest) << false << shows << 0.0 << int(StudyDisplay::CardItself);
        QTest::newRow("choice in sight, with picture")
            << 2 << 1 << int(TestChooseBest) << true << shows << 0.0 << int(StudyDisplay::CardItself);
        QTest::newRow("choice in sight gives way to the fill")
            << 2 << 1 << int(TestChooseBest | TestFillBlank) << false << shows << 0.9
            << int(StudyDisplay::FillTest);
        QTest::newRow("fill alone") << 4 << 1 << int(TestFillBlank) << false << hides << 0.0
                                    << int(StudyDisplay::FillTest);
    }
    void display()
    {
        QFETCH(int, box);
        QFETCH(int, flashmod);
        QFETCH(int, mode);
        QFETCH(bool, picture);
        QFETCH(QString, sideB);
        QFETCH(double, half);
        QFETCH(int, kind);
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        const int card = addTextCard(QStringLiteral("cat"), sideB, box, QString(), flashmod);
        if (picture) {
            MediaStore::makeSetFolders(appState().LibraryId());
            QFile f(MediaStore::filePath(appState().LibraryId(), MediaStore::Image, QStringLiteral("c.png")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("cat picture");
            f.close();
            Database::exec(QStringLiteral("UPDATE flashcard SET ansImage='c.png' WHERE id=?"), {card});
            addPictureCard(QStringLiteral("dog"), QStringLiteral("d.png"), 1);
            addPictureCard(QStringLiteral("bird"), QStringLiteral("b.png"), 2);
            addPictureCard(QStringLiteral("fish"), QStringLiteral("f.png"), 3);
        }
        addOptionCards(kWords.mid(0, 6));
        const int rows = 6 + (picture ? 3 : 0);

        // Draws: the fill test's passage, nearby order and slot; the choice test's nearby order
        // and slot; then the one between the two.
        QList<double> draws;
        if (mode & TestFillBlank)
            draws += QList<double>(rows + 2, 0.0);
        if (mode & TestChooseBest)
            draws += QList<double>(rows + 1, 0.0);
        draws << half;
        RandomSource random = RandomSource::scripted(draws);
        GeneratedTests tests(random);
        const StudyDisplay d = StudyDisplay::decide(*FlashCardRecord::load(card), mode, tests, random);
        QCOMPARE(int(d.kind), kind);
        QCOMPARE(d.sideA.boxNumber, box);
        if (d.isTest()) {
            QCOMPARE(d.sideA.id, -1);
            QCOMPARE(d.sideA.flashMod, 2);
            QVERIFY(!d.sideB);
            QVERIFY(!d.sideBVisible);
            QVERIFY(d.sideA.reveal && !d.sideA.silent);
        }
        if (d.kind == StudyDisplay::ChoiceTest)
            QVERIFY(plainText(d.sideA.rtfText).contains(QStringLiteral("Choose the best match.")));
        if (d.kind == StudyDisplay::FillTest)
            QVERIFY(
                plainText(d.sideA.rtfText).contains(QStringLiteral("Fill in the blank with best match.")));
    }

    // What the views receive, field by field.
    void displayFields()
    {
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        FlashCardRecord r;
        r.userid = appState().UserId();
        r.libraryid = appState().LibraryId();
        r.flashcardnumber = 7;
        r.title = QStringLiteral("cat");
        r.qnrtext = QStringLiteral("cat");
        r.ansrtext = QStringLiteral("the cat sat on the mat and purred softly");
        r.qnaudio = QStringLiteral("qa.mp3");
        r.ansaudio = QStringLiteral("aa.mp3");
        r.qnImage = QStringLiteral("qi.png");
        r.qnvideo = QStringLiteral("qv.mp4");
        r.ansvideo = QStringLiteral("av.mp4");
        r.qntype = 5;
        r.anstype = 3;
        r.mediapercenta = 30;
        r.mediapercentb = 60;
        r.boxnumber = 3;
        r.flashmod = 1;
        r.detail = QStringLiteral("<Creator Name=x>");
        const int card = r.insert();
        addOptionCards(kWords.mid(0, 6));
        const FlashCardRecord stored = *FlashCardRecord::load(card);

        // The card itself, side A first and side B first.
        for (const int mode : {0, int(AskSideB)}) {
            RandomSource random = RandomSource::scripted({});
            GeneratedTests tests(random);
            const StudyDisplay d = StudyDisplay::decide(stored, mode, tests, random);
            QCOMPARE(int(d.kind), int(StudyDisplay::CardItself));
            QVERIFY(d.sideB && d.sideBVisible && d.stopPlaybackFirst && !d.focusSideA);
            const FlashCardSide &a = d.sideA;
            const FlashCardSide &b = *d.sideB;
            const bool bFirst = mode & AskSideB;
            QCOMPARE(a.id, card);
            QCOMPARE(a.rtfText, stored.qnrtext);
            QCOMPARE(QStringList({a.audio, a.image, a.video}), QStringList({"qa.mp3", "qi.png", "qv.mp4"}));
            QCOMPARE(a.reveal, !bFirst);
            QCOMPARE(a.silent, bFirst);
            QCOMPARE(a.label, QStringLiteral("Card 7"));
            QCOMPARE(a.qnAns, 0);
            QCOMPARE(a.flashtype, 5);
            QCOMPARE(a.percent, 30);
            QCOMPARE(a.title, QStringLiteral("cat"));
            QCOMPARE(b.id, card);
            QCOMPARE(b.rtfText, stored.ansrtext);
            QCOMPARE(QStringList({b.audio, b.image, b.video}), QStringList({"aa.mp3", "", "av.mp4"}));
            QCOMPARE(b.reveal, bFirst);
            QCOMPARE(b.silent, !bFirst);
            QCOMPARE(b.label, QStringLiteral("Answer of card 7"));
            QCOMPARE(b.qnAns, 1);
            QCOMPARE(b.flashtype, 3);
            QCOMPARE(b.percent, 60);
            QVERIFY(b.title.isEmpty());
            for (const FlashCardSide *s : {&a, &b}) {
                QCOMPARE(s->boxNumber, 3);
                QCOMPARE(s->guid, stored.guid);
                QCOMPARE(s->testMod, stored.testmod);
                QCOMPARE(s->flashMod, 1);
                QCOMPARE(s->detail, stored.detail);
                QCOMPARE(s->libraryId, 0);
                QCOMPARE(s->readStatus, 1);
                QVERIFY(s->imgFiles.isEmpty());
            }
        }

        // A fill-in test in side A alone.
        RandomSource random = RandomSource::scripted({});
        GeneratedTests tests(random);
        const StudyDisplay t = StudyDisplay::decide(stored, TestFillBlank, tests, random);
        QCOMPARE(int(t.kind), int(StudyDisplay::FillTest));
        QVERIFY(!t.sideB && !t.sideBVisible && t.stopPlaybackFirst && t.focusSideA);
        QCOMPARE(t.sideA.id, -1);
        QVERIFY(t.sideA.audio.isEmpty() && t.sideA.image.isEmpty() && t.sideA.video.isEmpty());
        QVERIFY(t.sideA.label.isEmpty() && t.sideA.title.isEmpty() && t.sideA.imgFiles.isEmpty());
        QCOMPARE(t.sideA.flashtype, 1);
        QCOMPARE(t.sideA.percent, 60);
        QCOMPARE(t.sideA.qnAns, 0);
        QCOMPARE(t.sideA.readStatus, 1);
        QCOMPARE(t.sideA.libraryId, 0);
        QCOMPARE(GetDetailCorrectAnswer(t.sideA.detail), QStringLiteral("(0)"));
        QCOMPARE(t.sideA.guid, stored.guid);
        QCOMPARE(t.sideA.testMod, stored.testmod);

        // A picture test.
        MediaStore::makeSetFolders(appState().LibraryId());
        QFile f(MediaStore::filePath(appState().LibraryId(), MediaStore::Image, QStringLiteral("c.png")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("cat");
        f.close();
        Database::exec(QStringLiteral("UPDATE flashcard SET ansImage='c.png' WHERE id=?"), {card});
        for (int i = 1; i <= 3; ++i)
            addPictureCard(QStringLiteral("p%1").arg(i), QStringLiteral("p%1.png").arg(i), i);
        const StudyDisplay p = StudyDisplay::decide(*FlashCardRecord::load(card), TestImage, tests, random);
        QCOMPARE(int(p.kind), int(StudyDisplay::PictureTest));
        QVERIFY(!p.sideB && !p.sideBVisible && !p.stopPlaybackFirst && !p.focusSideA);
        QCOMPARE(p.sideA.id, -1);
        QCOMPARE(p.sideA.rtfText, QStringLiteral("cat"));
        QCOMPARE(p.sideA.audio, QStringLiteral("qa.mp3"));
        QVERIFY(p.sideA.image.isEmpty() && p.sideA.video.isEmpty() && p.sideA.detail.isEmpty());
        QCOMPARE(p.sideA.flashtype, 9);
        QCOMPARE(p.sideA.flashMod, 2);
        QCOMPARE(p.sideA.percent, -20);
        QVERIFY(p.sideA.imgFiles.startsWith(QStringLiteral("1|c.png|")));
    }

    // The answer of a test: the pick is held, then given as I know or I don't know, with its
    // message.
    void answers_data()
    {
        QTest::addColumn<int>("viewId");          // -1 a generated test; 0 stands for the card's own id
        QTest::addColumn<QList<int>>("outcomes"); // picks before the timer acts; the last counts
        QTest::addColumn<QString>("rightAnswer");
        QTest::addColumn<bool>("hasAnswer");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("reaction");

        QTest::newRow("right on a test: no message") << -1 << QList<int>{1} << QString() << false << QString()
                                                     << 0 << QString() << int(TestAnswer::ClickIKnow);
        QTest::newRow("right on an own choose-answer card")
            << 0 << QList<int>{1} << QString() << false << QStringLiteral("Right!") << 64
            << QStringLiteral("Congratulations!") << int(TestAnswer::ClickIKnow);
        QTest::newRow("wrong on a text test")
            << -1 << QList<int>{0} << QStringLiteral("(3)") << true << QStringLiteral("Wrong, it is:\r\n(3)")
            << 16 << QStringLiteral("Oops!") << int(TestAnswer::ClickDontKnow);
        QTest::newRow("wrong on the picture test: empty second line")
            << -1 << QList<int>{0} << QString() << false << QStringLiteral("Wrong, it is:\r\n") << 16
            << QStringLiteral("Oops!") << int(TestAnswer::ClickDontKnow);
        QTest::newRow("a later pick replaces the held one")
            << -1 << QList<int>{0, 1} << QString() << false << QString() << 0 << QString()
            << int(TestAnswer::ClickIKnow);
        QTest::newRow("any other outcome: nothing") << -1 << QList<int>{5} << QString() << false << QString()
                                                    << 0 << QString() << int(TestAnswer::NoReaction);
    }
    void answers()
    {
        QFETCH(int, viewId);
        QFETCH(QList<int>, outcomes);
        QFETCH(QString, rightAnswer);
        QFETCH(bool, hasAnswer);
        QFETCH(QString, message);
        QFETCH(int, style);
        QFETCH(QString, title);
        QFETCH(int, reaction);
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        const int card =
            addTextCard(QStringLiteral("cat"), QStringLiteral("the cat sat on the mat and purred softly"), 3);
        Prompt::clear();
        Prompt::queueAnswers({1});

        TestAnswer answer;
        QVERIFY(!answer.isPending());
        for (int o : outcomes)
            answer.ClickAnswer(o, hasAnswer ? std::optional<QString>(rightAnswer) : std::nullopt);
        QVERIFY(answer.isPending());
        QCOMPARE(int(answer.TmrAns(viewId == 0 ? card : viewId)), reaction);
        QVERIFY(!answer.isPending());
        QCOMPARE(int(answer.TmrAns(viewId)), int(TestAnswer::NoReaction)); // the timer acts once
        if (message.isEmpty()) {
            QVERIFY(Prompt::asked().isEmpty());
        } else {
            QCOMPARE(Prompt::asked().size(), 1);
            QCOMPARE(Prompt::asked().at(0).text, message);
            QCOMPARE(Prompt::asked().at(0).buttons, style);
            QCOMPARE(Prompt::asked().at(0).title, title);
        }
    }

    // A set with all three tests on, studied in the study view: past box 1 each kind is asked, and
    // each pick moves the real card as an answer of the card itself would, with its history row.
    void studyRun()
    {
        TestDataFolder data;
        data.addUserAndSet();
        setTestTexts();
        appState().SetAskTestMod(TestImage | TestFillBlank | TestChooseBest);
        const int pictured = addPictureCard(QStringLiteral("cat"), QStringLiteral("c.png"), 40, 2);
        Database::exec(QStringLiteral("UPDATE flashcard SET ansrtext=? WHERE id=?"),
                       {QStringLiteral("the cat sat on the mat and purred softly"), pictured});
        for (int i = 1; i <= 3; ++i)
            addPictureCard(QStringLiteral("p%1").arg(i), QStringLiteral("p%1.png").arg(i), i, 0);
        const int fill =
            addTextCard(QStringLiteral("mat"), QStringLiteral("the cat sat on the mat and purred softly"), 3);
        const int choice =
            addTextCard(QStringLiteral("owl"), QStringLiteral("a bird that hunts at night"), 4);
        const int plain = addTextCard(QStringLiteral("fox"), QStringLiteral("a fox"), 1);
        addOptionCards(kWords.mid(0, 6), 5);
        // Only these four are due.
        Database::exec(
            QStringLiteral("UPDATE flashcard SET nextaskdate=nextaskdate+100 WHERE id NOT IN (?,?,?,?)"),
            {pictured, fill, choice, plain});
        Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=2 WHERE boxnumber=0"));
        appState().TestOrder = OrderBoxAscending;

        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(1); });
        Quendal view;
        appState().hostedView = &view;
        view.resize(900, 640);
        view.show();
        view.Timer1.stop();
        QHash<int, bool> generated; // card -> asked as a generated test
        for (int i = 0; i < 4; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(view.CardShown() || view.TmrNext.isActive(), HangGuardMs);
            if (view.TmrNext.isActive())
                view.TmrNext_Timer();
            QVERIFY(view.CardShown());
            const int id = view.CurrentFlashcardId();
            QVERIFY(!generated.contains(id));
            generated[id] = view.FlashCard1->id() == -1;
            view.FlashCard1->setShow(3);
            view.FlashCard2->setShow(3);
            // Right on the picture and the choice, wrong on the fill-in test, as the card views
            // report a pick.
            view.ClickAnswer(ChooseAnswer::Verdict{id != fill, QStringLiteral("(1)")});
            QTRY_VERIFY(view.CurrentFlashcardId() != id || !view.CardShown());
        }
        QCOMPARE(generated.value(plain), false);
        QCOMPARE(generated.value(pictured), true);
        QCOMPARE(generated.value(fill), true);
        QCOMPARE(generated.value(choice), true);
        QCOMPARE(cardBox(pictured), 3);
        QCOMPARE(cardBox(fill), 1);
        QCOMPARE(cardBox(choice), 5);
        QCOMPARE(cardBox(plain), 2);
        QCOMPARE(lastHistory(pictured).value(1).toInt(), 0);
        QCOMPARE(lastHistory(fill).value(1).toInt(), 1);
        QCOMPARE(lastHistory(fill).value(0).toInt(), 3);
        QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcardhistory WHERE flashcardid<1"))
                     .toInt(),
                 0);
        QCOMPARE(view.LblKnow->text(), QStringLiteral("3"));
        QCOMPARE(view.LblDontKnow->text(), QStringLiteral("1"));
        appState().hostedView = nullptr;
        Prompt::setAnswerer({});
    }
};

QTEST_MAIN(TstGeneratedTests)
#include "tst_generatedtests.moc"
