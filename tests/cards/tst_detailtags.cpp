#include "cards/detailtags.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/settingsstore.h"
#include "support/testdatafolder.h"

#include <QSqlQuery>
#include <QtTest>

class TstDetailTags : public QObject
{
    Q_OBJECT

    static QMap<QString, QString> settingsOf(int setId)
    {
        QSqlQuery q = Database::query(
            "SELECT parametername, parametervalue FROM librarysettings WHERE libraryid=?", {setId});
        QMap<QString, QString> m;
        while (q.next())
            m.insert(q.value(0).toString(), q.value(1).toString());
        return m;
    }

private Q_SLOTS:
    void init()
    {
        coreHooks() = CoreHooks();
        coreHooks().setLibrarySettingsTag = SetLibrarySettingsTag;
        coreHooks().applyLibrarySettingsTag = ApplyLibrarySettingsTag;
    }

    void hexForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::newRow("A") << "A"
                           << "4100";
        QTest::newRow("e acute") << QString(QChar(0xE9)) << "E900";
        QTest::newRow("Persian") << QString::fromUtf8("سلام") << "3306440627064506";
        QTest::newRow("apostrophe and >") << "'>"
                                          << "27003E00";
        QTest::newRow("empty") << ""
                               << "";
    }
    void hexForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QCOMPARE(DetailHex(text), hex);
        QCOMPARE(DetailUnhex(hex), text);
        QCOMPARE(DetailUnhex(hex.toLower()), text);
    }

    void creatorName_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty detail") << ""
                                      << "Morvik";
        QTest::newRow("with blanks") << "x<Creator Name=Ann Lee Smith>y"
                                     << "Ann Lee Smith";
        QTest::newRow("lower-case tag") << "<creator name=Bob>"
                                        << "Bob";
        QTest::newRow("no closing") << "<Creator Name=Bob"
                                    << "Morvik";
        QTest::newRow("empty name") << "<Creator Name=>"
                                    << "";
    }
    void creatorName()
    {
        QFETCH(QString, detail);
        QTEST(GetCreatorName(detail), "name");
    }

    // Answers are added in front; the reader takes apostrophe pairs up to the tag's ">".
    void answers_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("expected"); // index 0 left out
        QTest::newRow("empty detail") << "" << QStringList();
        QTest::newRow("one") << "<Answers:'4100'>" << QStringList{"A"};
        QTest::newRow("lower-case tag and digits") << "<answers:'6100','4200'>" << QStringList{"a", "B"};
        QTest::newRow("bad item keeps its text") << "<Answers:'ZZ','4100'>" << QStringList{"ZZ", "A"};
        QTest::newRow("no closing >") << "<Answers:'4100'" << QStringList();
        QTest::newRow("other tags around")
            << "<Creator Name=Ann><Answers:'4100'><CorrectAnswer:'4100'>" << QStringList{"A"};
    }
    void answers()
    {
        QFETCH(QString, detail);
        QFETCH(QStringList, expected);
        QStringList got;
        QCOMPARE(GetDetailAnswers(detail, got), int(expected.size()));
        QCOMPARE(got.mid(1), expected);
        QCOMPARE(got.value(0), QString());
    }

    void addAnswers()
    {
        QString detail = AddDetailAnswer(QString(), "A");
        QCOMPARE(detail, QString("<Answers:'4100'>"));
        detail = AddDetailAnswer(detail, "B");
        QCOMPARE(detail, QString("<Answers:'4200','4100'>"));
        QStringList got;
        QCOMPARE(GetDetailAnswers(detail, got), 2);
        QCOMPARE(got, (QStringList{"", "B", "A"}));
    }

    // Beyond the hundredth, answers are counted but come back empty.
    void manyAnswers()
    {
        QString detail;
        for (int i = 0; i < 102; ++i)
            detail = AddDetailAnswer(detail, QString::number(i));
        QStringList got;
        QCOMPARE(GetDetailAnswers(detail, got), 102);
        QCOMPARE(got.value(1), QString("101"));
        QCOMPARE(got.value(100), QString("2"));
        QCOMPARE(got.value(101), QString());
        QCOMPARE(got.size(), 103);
    }

    void correctAnswer_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("appended") << "<Creator Name=Ann>"
                                  << "B"
                                  << "<Creator Name=Ann><CorrectAnswer:'4200'>";
        QTest::newRow("replaced at the start") << "<CorrectAnswer:'4100'>x"
                                               << "B"
                                               << "<CorrectAnswer:'4200'>x";
        QTest::newRow("lower-case tag kept") << "<correctanswer:'4100'>"
                                             << "B"
                                             << "<correctanswer:'4200'>";
        QTest::newRow("cleared") << "<CorrectAnswer:'4100'>"
                                 << ""
                                 << "<CorrectAnswer:''>";
        QTest::newRow("no closing >") << "<CorrectAnswer:'41"
                                      << "B"
                                      << "<CorrectAnswer:'4200'1";
    }
    void correctAnswer()
    {
        QFETCH(QString, detail);
        QFETCH(QString, answer);
        const QString result = SetDetailCorrectAnswer(detail, answer);
        QTEST(result, "expected");
        if (result.endsWith('>'))
            QCOMPARE(GetDetailCorrectAnswer(result), answer);
    }

    void readCorrectAnswer_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("empty value") << "<CorrectAnswer:''>"
                                     << "";
        QTest::newRow("one character is returned as it is") << "<CorrectAnswer:'7'>"
                                                            << "7";
        QTest::newRow("Persian") << "<CorrectAnswer:'3306440627064506'>" << QString::fromUtf8("سلام");
    }
    void readCorrectAnswer()
    {
        QFETCH(QString, detail);
        QTEST(GetDetailCorrectAnswer(detail), "expected");
    }

    void badHexIsHandedOn()
    {
        QVERIFY_THROWS_EXCEPTION(DetailTagError, GetDetailCorrectAnswer("<CorrectAnswer:'41G0'>"));
        QVERIFY_THROWS_EXCEPTION(DetailTagError, GetDetailCorrectAnswer("<CorrectAnswer:'410'>"));
        QVERIFY_THROWS_EXCEPTION(DetailTagError, ApplyLibrarySettingsTag("<LibrarySettings:'7C0'>", 1));
    }

    void clearAnswers_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("creator stays") << "<Creator Name=Ann><Answers:'4100','4200'>x<CorrectAnswer:'4100'>"
                                       << "<Creator Name=Ann>x";
        QTest::newRow("answers without >") << "a<Answers:'41"
                                           << "a";
        QTest::newRow("correct answer without > keeps the last character") << "a<CorrectAnswer:'41"
                                                                           << "a1";
    }
    void clearAnswers()
    {
        QFETCH(QString, detail);
        QTEST(ClearDetailAnswers(detail), "expected");
    }

    // The settings of the current set travel in its detail and land in a second set; the
    // settings writer of the current set refreshes the tag through the core's hook.
    void librarySettingsRoundTrip()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const int set = data.addUserAndSet();
        appState().LibraryDetail =
            Database::scalar("SELECT detail FROM libraries WHERE id=?", {set}).toString();
        SetLibrarySetting("testorder", "2", 0);
        SetLibrarySetting("Add Font 1", QString::fromUtf8("B Nazanin;12;'bold'"), 0);
        const QString detail = appState().LibraryDetail;
        QVERIFY(detail.startsWith("<Creator Name=Morvik><LibrarySettings:'"));
        QCOMPARE(Database::scalar("SELECT detail FROM libraries WHERE id=?", {set}).toString(), detail);
        QCOMPARE(SetLibrarySettingsTag(detail).count("<LibrarySettings:"), 1);
        const QString fresh = SetLibrarySettingsTag("<Creator Name=Ann>");

        const int second = AddLibrary("Second", appState().UserId(), "Day{1}", QString());
        ApplyLibrarySettingsTag(fresh, second);
        QCOMPARE(settingsOf(second), settingsOf(set));
        QCOMPARE(settingsOf(second).value("Add Font 1"), QString::fromUtf8("B Nazanin;12;'bold'"));

        // A set made from a detail takes its settings, through the core's hook.
        const int third = AddLibrary("Third", appState().UserId(), "Day{1}", fresh);
        QCOMPARE(settingsOf(third), settingsOf(set));

        // A "|" inside a value (a side's sample text may hold one) is carried whole.
        SetLibrarySetting("Add Font 2", "{\\rtf1 a|b||}", 0);
        SetLibrarySetting("x|y", "z", 0);
        const int fourth = AddLibrary("Fourth", appState().UserId(), "Day{1}", QString());
        const QString tag = SetLibrarySettingsTag(QString());
        ApplyLibrarySettingsTag(tag, fourth);
        QCOMPARE(settingsOf(fourth), settingsOf(set));
        QCOMPARE(settingsOf(fourth).value("Add Font 2"), QString("{\\rtf1 a|b||}"));

        // A tag written without any "|" in its values reads as it always did.
        const QString plain = "<LibrarySettings:'" + DetailHex("|testorder|3|Add Font 1||") + "'>";
        const int fifth = AddLibrary("Fifth", appState().UserId(), "Day{1}", QString());
        ApplyLibrarySettingsTag(plain, fifth);
        QCOMPARE(settingsOf(fifth).value("testorder"), QString("3"));
        QCOMPARE(settingsOf(fifth).value("Add Font 1"), QString(""));
    }
};

QTEST_MAIN(TstDetailTags)
#include "tst_detailtags.moc"
