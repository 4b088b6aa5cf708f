#include "cards/flashcardrecord.h"
#include "cards/titlesearch.h"
#include "core/appstate.h"
#include "core/settingsstore.h"
#include "support/testdatafolder.h"

#include <QtTest>

class TstTitleSearch : public QObject
{
    Q_OBJECT

    static void addTitle(int set, int user, const QString &title)
    {
        FlashCardRecord c;
        c.libraryid = set;
        c.userid = user;
        c.title = title;
        c.insert();
    }

private Q_SLOTS:
    void stems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("stems");
        QTest::addColumn<int>("stop");
        QTest::newRow("empty") << "" << 1 << QStringList() << 0;
        QTest::newRow("short words only") << "a an I" << 1 << QStringList() << 6;
        QTest::newRow("six letters then a blank") << "silent " << 1 << QStringList{"sile"} << 7;
        QTest::newRow("six letters at the end stay whole") << "silent" << 1 << QStringList{"silent"} << 6;
        QTest::newRow("lengths 3 to 8") << "abc abcd abcde abcdef abcdefg abcdefgh." << 1
                                        << QStringList{"abc", "abcd", "abc", "abcd", "abcd", "abcde"} << 39;
        QTest::newRow("apostrophe inside four letters") << "it's ok" << 1 << QStringList{"it's"} << 7;
        QTest::newRow("apostrophe lost with the ending") << "don't " << 1 << QStringList{"don"} << 6;
        QTest::newRow("delimiters") << "one,two;three(four)five" << 1
                                    << QStringList{"one", "two", "thr", "four", "five"} << 23;
        QTest::newRow("word characters")
            << "x_y-z<>= \"q\"\tr" << 1 << QStringList{"x_y-z", "\"q\"\tr"} << 14;
        QTest::newRow("from a start position") << "skip this word" << 6 << QStringList{"this", "word"} << 14;
        QTest::newRow("line breaks") << "one\r\ntwo" << 1 << QStringList{"one", "two"} << 8;
    }
    void stems()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        int stop = -1;
        QTEST(BuildTitleClause(text, start, stop), "stems");
        QTEST(stop, "stop");
    }

    // 200 three-letter words make batches of 91, 91 and 18 stems.
    void batches()
    {
        QStringList words;
        for (int i = 0; i < 200; ++i)
            words << QStringLiteral("w%1").arg(i % 90 + 10);
        const QString text = words.join(' ');
        QList<int> sizes;
        int position = 1;
        int stop = 0;
        while (stop < text.size()) {
            sizes << int(BuildTitleClause(text, position, stop).size());
            position = stop;
        }
        QCOMPARE(sizes, (QList<int>{91, 91, 18}));
    }

    // Titles of all the user's sets that begin with a stem, once each without regard to case,
    // shortest first; other users' titles never. Stems are values: "_" and "'" match themselves.
    void titles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("empty text") << "" << QStringList();
        QTest::newRow("stems and a whole last word")
            << "The silent trees o'clock" << QStringList{"tree", "silence", "o'clock"};
        QTest::newRow("underscore is no wildcard") << "a_bc" << QStringList{"a_bc"};
        QTest::newRow("quote in a stem") << "x') OR 1=1 --" << QStringList();
        // Case is ignored in every script, not only for ASCII letters.
        QTest::newRow("Cyrillic capital") << "Дом" << QStringList{"дом"};
        QTest::newRow("accented Latin capital") << "École" << QStringList{"école"};
        QTest::newRow("Greek in capitals") << "ΣΟΦΊΑ " << QStringList{"σοφία"};
    }
    void titles()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const int set = data.addUserAndSet();
        const int user = appState().UserId();
        const int second = AddLibrary("Second", user, "Day{1}", QString());
        addTitle(set, user, "silence");
        addTitle(second, user, "Silence");
        addTitle(set, user, "silk road");
        addTitle(second, user, "tree");
        addTitle(set, user, "o'clock");
        addTitle(set, user, "a_bc");
        addTitle(set, user, "axbc");
        addTitle(set, user + 1, "silent night");
        addTitle(set, user, "дом");
        addTitle(second, user, "école");
        addTitle(set, user, "σοφία");
        const QString result = FindCardTitles(text);
        if (titles.isEmpty()) {
            QCOMPARE(result, QString());
            return;
        }
        QVERIFY(result.endsWith("',"));
        QStringList got = result.left(result.size() - 2).mid(1).split("','");
        for (qsizetype i = 1; i < got.size(); ++i)
            QVERIFY(got.at(i - 1).size() <= got.at(i).size()); // shortest first
        for (QString &t : got)
            t = t.toLower();
        got.sort();
        titles.sort();
        QCOMPARE(got, titles);
    }

    // The places of the titles' marks, shown as the card view marks them ("`" before, "*" after):
    // case ignored in any script, the titles taken in their order, none overlapping another.
    void places_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("marked");
        QTest::newRow("at the start and the end")
            << "apple pie and apple" << QStringList{"apple"} << "`apple* pie and `apple*";
        QTest::newRow("case ignored") << "APPLE, Apple." << QStringList{"apple"} << "`APPLE*, `Apple*.";
        QTest::newRow("side by side") << "appleapple" << QStringList{"apple"} << "`apple*`apple*";
        QTest::newRow("a title overlapping itself") << "aaaaa" << QStringList{"aa"} << "`aa*`aa*a";
        QTest::newRow("inside a word")
            << "category cat" << QStringList{"cat", "category"} << "`cat*egory `cat*";
        QTest::newRow("the first title keeps what it took")
            << "abcd" << QStringList{"abc", "bcd"} << "`abc*d";
        QTest::newRow("in the other order") << "abcd" << QStringList{"bcd", "abc"} << "a`bcd*";
        QTest::newRow("never one inside another")
            << "category" << QStringList{"category", "cat"} << "`category*";
        QTest::newRow("titles that end alike")
            << "ushers she" << QStringList{"he", "she", "hers"} << "us`he*rs s`he*";
        QTest::newRow("titles sharing their beginning")
            << "word 12 word 2" << QStringList{"word 1", "word 2", "word 12"} << "`word 1*2 `word 2*";
        QTest::newRow("Persian, right to left")
            << QString::fromUtf8("این کتاب و کتابخانه") << QStringList{QString::fromUtf8("کتاب")}
            << QString::fromUtf8("این `کتاب* و `کتاب*خانه");
        QTest::newRow("Cyrillic capitals")
            << QString::fromUtf8("ЁЛКА и ёлка") << QStringList{QString::fromUtf8("Ёлка")}
            << QString::fromUtf8("`ЁЛКА* и `ёлка*");
        QTest::newRow("an empty title") << "abc" << QStringList{QString()} << "abc";
        QTest::newRow("no titles") << "abc" << QStringList() << "abc";
        QTest::newRow("empty text") << "" << QStringList{"abc"} << "";
    }
    void places()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        QString marked = text;
        const QList<TitlePlace> places = FindTitlePlaces(text, titles);
        for (auto p = places.crbegin(); p != places.crend(); ++p) {
            QVERIFY(p == places.crbegin() || p->start + p->length <= std::prev(p)->start);
            marked.insert(p->start + p->length, QLatin1Char('*'));
            marked.insert(p->start, QLatin1Char('`'));
        }
        QTEST(marked, "marked");
    }

    // The titles the card view marks come whole, whatever they hold (the text form's "'," too),
    // each once whatever its case.
    void titleList()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const int set = data.addUserAndSet();
        const int user = appState().UserId();
        addTitle(set, user, "apple', pie");
        addTitle(set, user, "it's");
        addTitle(set, user, "APPLE");
        addTitle(set, user, "apple");
        QStringList got = FindCardTitleList("apple pie, it's");
        got.sort(Qt::CaseInsensitive);
        QCOMPARE(got.size(), 3);
        QCOMPARE(got.at(0).toLower(), QStringLiteral("apple"));
        QCOMPARE(got.at(1), QStringLiteral("apple', pie"));
        QCOMPARE(got.at(2), QStringLiteral("it's"));
        QCOMPARE(FindCardTitleList(QString()), QStringList());
    }
};

QTEST_MAIN(TstTitleSearch)
#include "tst_titlesearch.moc"
