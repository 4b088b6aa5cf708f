// A message that tells of something the user did not ask for also tells what to do next, in
// each shipped language, and claims nothing that may not have happened.
#include "core/frmmsgbox.h"
#include "core/languagefile.h"
#include "core/languagetext.h"
#include "core/writefailuretext.h"
#include "platform/widgets/messagelayout.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support/testpaths.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <cerrno>

namespace {
// The Latin digits a reader of a Persian message would find among its Persian words: none of a
// path, title or time kept in an isolate, of a word written in Latin letters ("MP3", "Ctrl+8"),
// nor of the program's name.
QString strayLatinDigits(QString text)
{
    text.remove(QStringLiteral("Morvik Quendal 2"));
    text.remove(QRegularExpression(QStringLiteral("%[1-9]"))); // the places a message is filled in
    QString outside;
    int depth = 0;
    for (const QChar c : std::as_const(text)) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068)
            ++depth;
        else if (c.unicode() == 0x2069)
            depth = std::max(0, depth - 1);
        else if (depth == 0)
            outside += c;
    }
    QString stray;
    for (const QString &word :
         outside.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const bool latin = std::any_of(word.begin(), word.end(), [](QChar c) {
            return c.isLetter() && c.script() == QChar::Script_Latin;
        });
        if (!latin && word.contains(QRegularExpression(QStringLiteral("[0-9]"))))
            stray += word + QLatin1Char(' ');
    }
    return stray;
}
} // namespace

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

    // Every message, in each shipped language, shown in the message box as small as the box
    // makes itself: each line whole (no word or path cut at the side, no line below the bottom
    // that cannot be scrolled to), and in Persian no Latin digit among its words, neither in the
    // text as written nor in a number the program puts into it.
    void everyMessageWholeInItsDigits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Persian") << "fa";
    }
    void everyMessageWholeInItsDigits()
    {
        QFETCH(QString, language);
        TestDataFolder folder;
        QVERIFY(folder.isValid());
        useShippedLanguage(language);
        const bool persian = language == QLatin1String("fa");
        // Labels the program itself looks for in a card's text: they stay as they are.
        const QStringList labels{QStringLiteral("%297%")};
        const QString path = QStringLiteral("/home/sara/morvik/quendal 2/data/(12)/pictures/cat 3.jpg");
        QStringList faults;
        const QList<LanguageFile::Row> rows = LanguageFile::readSource(
            TestPaths::source() + QStringLiteral("/resources/lang/") + language + QStringLiteral(".txt"));
        for (const LanguageFile::Row &row : rows) {
            if (row.window != QLatin1String("prompt"))
                continue;
            const QString written = GetLangText(row.key);
            if (persian && !labels.contains(row.key) && !strayLatinDigits(written).isEmpty())
                faults << row.key + QStringLiteral(" as written: ") + strayLatinDigits(written);
            // Each place filled as the program fills it: with a number in plain digits, or a path.
            QString text = written;
            for (int n = 1; n <= 9; ++n)
                text.replace(QStringLiteral("%%1").arg(n),
                             QString::number(1000 + n) + QLatin1Char(' ') + isolatePath(path));
            const QString shown = Prompt::shownText(text);
            if (persian && !labels.contains(row.key) && !strayLatinDigits(shown).isEmpty())
                faults << row.key + QStringLiteral(" shown: ") + strayLatinDigits(shown);

            FrmMsgBox box;
            box.Setmsgbo1(shown, 0, QStringLiteral("T"));
            box.show();
            auto *area = box.findChild<QScrollArea *>();
            QLabel *label = box.LblMsg;
            const int widest = widestUnbrokenPiece(label->fontMetrics(), label->text());
            const bool wide = label->width() >= widest && (label->width() <= area->viewport()->width() ||
                                                           area->horizontalScrollBar()->maximum() > 0);
            const bool tall =
                label->height() >= label->heightForWidth(label->width()) &&
                (label->height() <= area->viewport()->height() || area->verticalScrollBar()->maximum() > 0);
            if (!wide || !tall)
                faults << row.key + QStringLiteral(" is cut");
            box.hide();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The rule every message passes through: its numbers in the interface language's digits, but
    // not what is kept as written (a path, a title) nor a number of Latin words.
    void numbersInDigitsRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a number") << QStringLiteral("خطای سیستم 5") << QStringLiteral("خطای سیستم ۵");
        QTest::newRow("decimals, a leading point")
            << QStringLiteral("مانند .083 یا 1.5 یا 16.") << QStringLiteral("مانند ٫۰۸۳ یا ۱٫۵ یا ۱۶.");
        QTest::newRow("a number at the start of a line")
            << QStringLiteral("(0)\n12 کارت") << QStringLiteral("(۰)\n۱۲ کارت");
        QTest::newRow("a path") << QStringLiteral("پوشهٔ ") + isolatePath(QStringLiteral("/home/sara/set 2"))
                                << QStringLiteral("پوشهٔ ") + isolatePath(QStringLiteral("/home/sara/set 2"));
        QTest::newRow("a title") << isolateDirection(QStringLiteral("درس 3")) + QStringLiteral(" 4")
                                 << isolateDirection(QStringLiteral("درس 3")) + QStringLiteral(" ۴");
        QTest::newRow("Latin words")
            << QStringLiteral("کلید (Ctrl+8) و پرونده‌های MP3 و quendal2.db")
            << QStringLiteral("کلید (Ctrl+8) و پرونده‌های MP3 و quendal2.db");
        QTest::newRow("the program's name")
            << QStringLiteral("پشتیبان Morvik Quendal 2") << QStringLiteral("پشتیبان Morvik Quendal 2");
        QTest::newRow("after a Latin word, among Persian ones")
            << QStringLiteral("MP3: 5 کارت") << QStringLiteral("MP3: ۵ کارت");
    }
    void numbersInDigitsRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(numbersInDigits(text, QChar(0x06F0), QChar(0x066B)), shown);
        // An interface that writes Latin digits leaves the text as it is.
        QCOMPARE(numbersInDigits(text, QLatin1Char('0'), QLatin1Char('.')), text);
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
