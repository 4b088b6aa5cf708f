#include "support/testdatafolder.h"
#include "support_setfiles.h"

#include "cards/phoneheader.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/settingsstore.h"
#include "library/passwordhash.h"
#include "library/userstore.h"
#include "platform/widgets/prompt.h"
#include "setfiles/phoneprogressimport.h"
#include "support/shippedlanguage.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace SetFileTest;

namespace {
// The box and next ask date of every card, in id order.
QStringList progressRows()
{
    QStringList rows;
    QSqlQuery q =
        Database::query(QStringLiteral("SELECT id, boxnumber, nextaskdate FROM flashcard ORDER BY id"));
    while (q.next())
        rows << QStringLiteral("%1|%2|%3")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return rows;
}

// The cards of the tiny set with ids above the 16-bit range, and a set of another user with a card.
struct Cards
{
    int set = 0;
    int user = 0;
    int c1 = 0;
    int c2 = 0;
    int otherSet = 0;
    int otherUser = 0;
    int otherCard = 0;
};

Cards makeCards()
{
    Cards c;
    const TinySet tiny = makeTinySet(1, 1, 1);
    c.set = tiny.set;
    c.user = appState().UserId();
    // Ids that a 16-bit field could not hold.
    Database::exec(QStringLiteral("UPDATE flashcard SET id=40001 WHERE id=?"), {tiny.c1});
    Database::exec(QStringLiteral("UPDATE flashcard SET id=70000 WHERE id=?"), {tiny.c2});
    c.c1 = 40001;
    c.c2 = 70000;
    c.otherUser = AddUser(QStringLiteral("Omid"));
    c.otherSet = AddLibrary(QStringLiteral("Other"), c.otherUser, QStringLiteral("Day{1}"), QString());
    c.otherCard = int(Database::insert(
        QStringLiteral("INSERT INTO flashcard(userid,libraryid,boxnumber,nextaskdate) VALUES(?,?,1,45000)"),
        {c.otherUser, c.otherSet}));
    appState().SetUserId(0);
    appState().SetLibraryId(0);
    return c;
}

QByteArray progressFile(const QString &header, const QStringList &fields)
{
    QByteArray bytes = header.toLatin1() + '@';
    for (const QString &f : fields)
        bytes += f.toLatin1() + '@';
    return bytes;
}
} // namespace

class TstPhoneProgress : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        Prompt::setAnswerer({});
        Prompt::clear();
        appState().languageText.clear();
    }

    // A file as the phone sends it back, its head made as the phone export makes it: the cards
    // it names take its boxes and days (ids past 16 bits included), in one go; text after the
    // last card is not read; others stay.
    void applied_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("twoCards");
        QTest::newRow("two cards") << QString() << true;
        QTest::newRow("text after the last card") << QStringLiteral("junk@more") << true;
        QTest::newRow("no cards") << QString() << false;
    }
    void applied()
    {
        QFETCH(QString, tail);
        QFETCH(bool, twoCards);
        TestDataFolder data;
        const Cards c = makeCards();
        const QStringList before = progressRows();
        QStringList fields{QStringLiteral("46500")};
        if (twoCards)
            fields << QStringLiteral("2") << QString::number(c.c1) << QStringLiteral("46501")
                   << QStringLiteral("4") << QString::number(c.c2) << QStringLiteral("0")
                   << QStringLiteral("0");
        else
            fields << QStringLiteral("0");
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("p.qdj"));
        QByteArray bytes = progressFile(PhoneHeader::make(c.set, c.user, 345), fields);
        if (!tail.isEmpty())
            bytes += tail.toLatin1();
        writeFile(path, bytes);

        Prompt::queueAnswers({});
        PhoneProgressImport::ImportPhoneProgress(path);
        QVERIFY(Prompt::asked().isEmpty());
        if (!twoCards) {
            QCOMPARE(progressRows(), before);
            return;
        }
        const auto row = [](int id) {
            return Database::values(QStringLiteral("SELECT boxnumber, nextaskdate FROM flashcard WHERE id=?"),
                                    {id}, 2)
                .value();
        };
        QCOMPARE(row(c.c1), (QVariantList{4, 46501.0}));
        QCOMPARE(row(c.c2), (QVariantList{0, 0.0})); // day 0: due at once
        QCOMPARE(row(c.otherCard), (QVariantList{1, 45000.0}));
    }

    // A file the database does not take, or one that is not whole, is refused with its reason
    // and changes nothing: not even the cards named before the fault.
    void refused_data()
    {
        QTest::addColumn<QString>("header"); // "S" and "U" stand for the set's and user's ids
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("reason");
        const QString ok = QStringLiteral("S");
        const QString form = QStringLiteral("phoneprogressform");
        const QStringList two{QStringLiteral("1"),     QStringLiteral("2"), QStringLiteral("c1"),
                              QStringLiteral("46501"), QStringLiteral("4"), QStringLiteral("c2"),
                              QStringLiteral("46502"), QStringLiteral("5")};
        const auto with = [&](int at, const QString &value) {
            QStringList f = two;
            f[at] = value;
            return f;
        };
        QTest::newRow("31-character head") << QStringLiteral("short") << two << form;
        QTest::newRow("33-character head") << QStringLiteral("long") << two << form;
        QTest::newRow("set id 0 in the head") << QStringLiteral("zero") << two << form;
        QTest::newRow("blank set id in the head") << QStringLiteral("blank") << two << form;
        QTest::newRow("ends after the first card") << ok << two.mid(0, 5) << form;
        QTest::newRow("ends inside the second card") << ok << two.mid(0, 7) << form;
        QTest::newRow("more cards announced") << ok << with(1, QStringLiteral("3")) << form;
        QTest::newRow("negative count") << ok << with(1, QStringLiteral("-1")) << form;
        QTest::newRow("id beyond 32 bits") << ok << with(5, QStringLiteral("4294967297")) << form;
        QTest::newRow("day that is no number") << ok << with(6, QStringLiteral("x")) << form;
        QTest::newRow("empty box") << ok << with(7, QString()) << form;
        // The box is a 16-bit field, and a card's box one of the program's.
        const QString box = QStringLiteral("phoneprogressbox");
        QTest::newRow("box beyond 16 bits") << ok << with(7, QStringLiteral("32768")) << form;
        QTest::newRow("box of 32 bits") << ok << with(7, QStringLiteral("2147483647")) << form;
        QTest::newRow("box above the highest") << ok << with(7, QStringLiteral("12")) << box;
        QTest::newRow("largest 16-bit box") << ok << with(4, QStringLiteral("32767")) << box;
        QTest::newRow("negative box") << ok << with(7, QStringLiteral("-2")) << box;
        // A day is a date of the years 100 to 9999.
        const QString date = QStringLiteral("phoneprogressdate");
        QTest::newRow("day of the lowest 32-bit number")
            << ok << with(3, QStringLiteral("-2147483648")) << date;
        QTest::newRow("day in the year 10000") << ok << with(6, QStringLiteral("2958466")) << date;
        QTest::newRow("day before the year 100") << ok << with(3, QStringLiteral("-657435")) << date;
        // Every field is ended by "@", the last one too.
        QTest::newRow("last field cut short") << ok << two + QStringList{QStringLiteral("<cut>")} << form;
        QTest::newRow("cut inside the last box")
            << ok << with(7, QStringLiteral("1")) + QStringList{QStringLiteral("<cut>")} << form;
        QTest::newRow("another user's card")
            << ok << with(5, QStringLiteral("other")) << QStringLiteral("phoneprogresscards");
        QTest::newRow("a card that is gone")
            << ok << with(5, QStringLiteral("99999")) << QStringLiteral("phoneprogresscards");
        QTest::newRow("another user's set")
            << QStringLiteral("other set") << two << QStringLiteral("phoneprogressset");
        QTest::newRow("the set under another user")
            << QStringLiteral("other user") << two << QStringLiteral("phoneprogressset");
        QTest::newRow("a set that is gone")
            << QStringLiteral("gone") << two << QStringLiteral("phoneprogressset");
    }
    void refused()
    {
        QFETCH(QString, header);
        QFETCH(QStringList, fields);
        QFETCH(QString, reason);
        TestDataFolder data;
        const Cards c = makeCards();
        const QString made = PhoneHeader::make(c.set, c.user, 345);
        const QMap<QString, QString> heads{
            {QStringLiteral("S"), made},
            {QStringLiteral("short"), made.left(31)},
            {QStringLiteral("long"), made + QLatin1Char('7')},
            {QStringLiteral("zero"), PhoneHeader::make(0, c.user, 345)},
            {QStringLiteral("blank"), QString(15, QLatin1Char(' ')) + made.mid(15)},
            {QStringLiteral("other set"), PhoneHeader::make(c.otherSet, c.user, 345)},
            {QStringLiteral("other user"), PhoneHeader::make(c.set, c.otherUser, 345)},
            {QStringLiteral("gone"), PhoneHeader::make(c.otherSet + 50, c.user, 345)},
        };
        for (QString &f : fields) {
            if (f == QLatin1String("c1"))
                f = QString::number(c.c1);
            else if (f == QLatin1String("c2"))
                f = QString::number(c.c2);
            else if (f == QLatin1String("other"))
                f = QString::number(c.otherCard);
        }
        const bool cut = fields.last() == QLatin1String("<cut>");
        if (cut)
            fields.removeLast();
        QByteArray bytes = progressFile(heads.value(header), fields);
        if (cut)
            bytes.chop(1);
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("p.qdj"));
        writeFile(path, bytes);
        const QStringList before = progressRows();

        Prompt::queueAnswers({1});
        PhoneProgressImport::ImportPhoneProgress(path);
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().first().text.split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("??"), reason, QStringLiteral("p.qdj")})); // "%100%"
        QCOMPARE(progressRows(), before);
    }

    // A file for a user with a password asks for it first, as a set file named on the command
    // line does; without the right one nothing changes.
    void passwordFirst_data()
    {
        QTest::addColumn<QString>("password"); // the user's; "" for none
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<bool>("applied");
        QTest::newRow("no password") << "" << QVariantList{} << true;
        QTest::newRow("right password") << "secret" << QVariantList{QStringLiteral("secret")} << true;
        QTest::newRow("wrong password") << "secret" << QVariantList{QStringLiteral("guess"), 1} << false;
        QTest::newRow("nothing typed") << "secret" << QVariantList{QStringLiteral(""), 1} << false;
        // Cancel ends the import without a word.
        QTest::newRow("cancelled") << "secret" << QVariantList{QVariant()} << false;
    }
    void passwordFirst()
    {
        QFETCH(QString, password);
        QFETCH(QVariantList, answers);
        QFETCH(bool, applied);
        TestDataFolder data;
        PasswordHash::setCost(PasswordHash::Cost::Minimum);
        const Cards c = makeCards();
        if (!password.isEmpty())
            UserStore::setPassword(c.user, password);
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("p.qdj"));
        writeFile(path, progressFile(PhoneHeader::make(c.set, c.user, 345),
                                     {QStringLiteral("46500"), QStringLiteral("1"), QString::number(c.c1),
                                      QStringLiteral("46501"), QStringLiteral("4")}));
        const QStringList before = progressRows();

        Prompt::queueAnswers(answers);
        PhoneProgressImport::ImportPhoneProgress(path);
        QCOMPARE(Prompt::asked().size(), answers.size());
        if (!answers.isEmpty())
            QCOMPARE(Prompt::asked().first().kind, Prompt::InputBox);
        if (applied)
            QCOMPARE(Database::scalar(QStringLiteral("SELECT boxnumber FROM flashcard WHERE id=?"), {c.c1})
                         .toInt(),
                     4);
        else
            QCOMPARE(progressRows(), before);
    }

    // The messages that refuse a file say the bound it broke.
    void boundsAreSaid()
    {
        TestDataFolder data;
        useShippedLanguage(QStringLiteral("en"));
        const Cards c = makeCards();
        QTemporaryDir out;
        const QString boxes = out.filePath(QStringLiteral("boxes.qdj"));
        writeFile(boxes, progressFile(PhoneHeader::make(c.set, c.user, 345),
                                      {QStringLiteral("46500"), QStringLiteral("1"), QString::number(c.c1),
                                       QStringLiteral("46501"), QStringLiteral("12")}));
        const QString large = out.filePath(QStringLiteral("large.qdj"));
        writeFile(large, QByteArray("x"));
        QVERIFY(QFile::resize(large, PhoneProgressImport::MaxFileSize + 1));
        Prompt::queueAnswers({1, 1});
        PhoneProgressImport::ImportPhoneProgress(boxes);
        PhoneProgressImport::ImportPhoneProgress(large);
        QCOMPARE(Prompt::asked().size(), 2);
        QVERIFY2(Prompt::asked().at(0).text.contains(QLatin1String("0 to 11")),
                 qPrintable(Prompt::asked().at(0).text));
        QVERIFY2(Prompt::asked().at(1).text.contains(QLatin1String("16 MB")),
                 qPrintable(Prompt::asked().at(1).text));
    }

    // A file that cannot be opened is named in the same message.
    void missingFile()
    {
        TestDataFolder data;
        Prompt::queueAnswers({1});
        PhoneProgressImport::ImportPhoneProgress(data.path() + QStringLiteral("none.qdj"));
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::asked().first().text.contains(QLatin1String("phoneprogressunread")));
    }
};

QTEST_MAIN(TstPhoneProgress)
#include "tst_phoneprogress.moc"
