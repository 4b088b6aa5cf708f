// A message that tells of something the user did not ask for also tells what to do next, in
// each shipped language, and claims nothing that may not have happened.
#include "core/languagetext.h"
#include "core/writefailuretext.h"
#include "platform/widgets/textdirection.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QtTest>

#include <cerrno>

class TstMessageTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saysWhatToDoNext_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("said");    // what it must say
        QTest::addColumn<QStringList>("notSaid"); // what it must not claim
        const QList<std::tuple<const char *, QStringList, QStringList>> english{
            {"pastenoanswer", {"paste again"}, {}},
            {"pastestopped", {"paste again"}, {}},
            {"pastebrokenoff", {"Copy once more", "paste again"}, {}},
            {"picturedrawermissing",
             {"Install Morvik Quendal again", "put the drawer back in that place"},
             {}},
            {"ankidrawermissing", {"answer No", "install Morvik Quendal again", "export again"}, {}},
            {"exportkeptearlier", {"keep the one you want", "delete the other"}, {}},
            // Kept also where no new copy came (a file from a version that kept no record).
            {"languageeditkept", {"To use an edit again, copy it over"}, {"brings new copies"}},
        };
        const QList<std::tuple<const char *, QStringList, QStringList>> persian{
            {"pastenoanswer", {"دوباره بچسبانید"}, {}},
            {"pastestopped", {"دوباره بچسبانید"}, {}},
            {"pastebrokenoff", {"دوباره کپی کنید", "دوباره بچسبانید"}, {}},
            {"picturedrawermissing", {"دوباره نصب کنید", "به همان جا برگردانید"}, {}},
            {"ankidrawermissing", {"«خیر» را بزنید", "دوباره نصب کنید", "دوباره صادر کنید"}, {}},
            {"exportkeptearlier", {"با آن نام نگه دارید", "دیگری را پاک کنید"}, {}},
            {"languageeditkept",
             {"برای به کار بردن دوبارهٔ یک ویرایش"},
             {"نسخه‌های تازه‌ای"}},
        };
        for (const auto &[key, said, notSaid] : english)
            QTest::addRow("%s, en", key)
                << QStringLiteral("en") << QString::fromLatin1(key) << said << notSaid;
        for (const auto &[key, said, notSaid] : persian)
            QTest::addRow("%s, fa", key)
                << QStringLiteral("fa") << QString::fromLatin1(key) << said << notSaid;
    }
    void saysWhatToDoNext()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QStringList, said);
        QFETCH(QStringList, notSaid);
        TestDataFolder folder;
        QVERIFY(folder.isValid());
        useShippedLanguage(language);
        const QString text = GetLangText(key);
        for (const QString &s : said)
            QVERIFY2(text.contains(s), qPrintable(text + QStringLiteral(" lacks ") + s));
        for (const QString &s : notSaid)
            QVERIFY2(!text.contains(s), qPrintable(text + QStringLiteral(" says ") + s));
    }

    // A number in a message is written as the interface language writes numbers.
    void numbersInTheInterfaceDigits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("said");
        QTest::newRow("English") << "en"
                                 << "(system error 5)";
        QTest::newRow("Persian") << "fa"
                                 << "(خطای سیستم ۵)";
    }
    void numbersInTheInterfaceDigits()
    {
        QFETCH(QString, language);
        QFETCH(QString, said);
        TestDataFolder folder;
        QVERIFY(folder.isValid());
        useShippedLanguage(language);
        const QString text = WriteFailureText(QStringLiteral("/media/cards/set 2"), EIO);
        QVERIFY2(text.contains(said), qPrintable(text));
        QVERIFY2(text.contains(isolatePath(QStringLiteral("/media/cards/set 2"))), qPrintable(text));
    }
};

QTEST_MAIN(TstMessageTexts)
#include "tst_messagetexts.moc"
