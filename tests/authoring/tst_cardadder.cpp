#include "authoring/cardadder.h"

#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "platform/files/pathutils.h"
#include "platform/widgets/prompt.h"
#include "support/testdatafolder.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {
const QString Delays = QStringLiteral("Day{1,3,9}");

// The texts of the questions, so that a test can tell which one was asked.
void loadQuestionTexts()
{
    LanguageText &t = appState().languageText;
    t.setValue(QStringLiteral("%96%"), QStringLiteral("title?"));
    t.setValue(QStringLiteral("%201%"), QStringLiteral("Title"));
    t.setValue(QStringLiteral("%191%"), QStringLiteral("empty side A?"));
    t.setValue(QStringLiteral("%14%"), QStringLiteral("same title?"));
    t.setValue(QStringLiteral("%290%"), QStringLiteral("show it?"));
}

QStringList askedTexts()
{
    QStringList texts;
    for (const Prompt::Question &q : Prompt::asked())
        texts << q.text;
    return texts;
}

QString rtf(const QString &text)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\pard\\ltrpar\\f0\\fs20 ") + text +
           QStringLiteral("\\par}");
}

// An RTF text of exactly n characters.
QString rtfOfSize(int n)
{
    const QString shell = rtf(QString());
    return rtf(QString(n - shell.size(), QLatin1Char('x')));
}

int insertCard(const QString &title, int setId, bool disabled = false, int number = 0)
{
    return int(Database::insert(
        QStringLiteral("INSERT INTO flashcard(title,libraryid,disabled,flashcardnumber) VALUES(?,?,?,?)"),
        {title, setId, disabled ? 1 : 0, number}));
}

QVariantMap row(int id)
{
    QSqlQuery q = Database::query(QStringLiteral("SELECT * FROM flashcard WHERE id=?"), {id});
    QVariantMap m;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i), q.value(i));
    }
    return m;
}

NewCard plainCard(const QString &title = QStringLiteral("word"))
{
    NewCard c;
    c.title = title;
    c.guid = NewGuid();
    c.sideA.text = QStringLiteral("word\r\nsecond line");
    c.sideA.rtf = rtf(QStringLiteral("word\\par second line"));
    c.sideA.percent = -30;
    c.sideB.text = QStringLiteral("meaning");
    c.sideB.rtf = rtf(QStringLiteral("meaning"));
    c.sideB.percent = 70;
    c.detail = QStringLiteral("<Creator Name=tester>");
    return c;
}

int count(const QString &sql, const QVariantList &params)
{
    return Database::scalar(sql, params).toInt();
}
} // namespace

class TestCardAdder : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_folder;
    int m_set = 0;

private slots:
    void init()
    {
        m_folder = std::make_unique<TestDataFolder>();
        QVERIFY(m_folder->isValid());
        m_set = m_folder->addUserAndSet();
        appState().DefaultDelayList = Delays;
        QVERIFY(MediaStore::makeSetFolders(m_set));
        loadQuestionTexts();
        Prompt::clear();
    }

    void cleanup()
    {
        QCOMPARE(Prompt::pendingAnswers(), 0);
        Prompt::clear();
        m_folder.reset();
    }

    void titleForColumn_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("stored");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("100 kept whole") << 100 << 100;
        QTest::newRow("101 cut") << 101 << 103;
        QTest::newRow("250 cut") << 250 << 103;
    }

    void titleForColumn()
    {
        QFETCH(int, length);
        QFETCH(int, stored);
        QString title;
        for (int i = 0; i < length; ++i)
            title += QChar(u'a' + i % 26);
        const QString column = CardAdder::titleForColumn(title);
        QCOMPARE(column.size(), stored);
        if (length > 100) {
            QCOMPARE(column.left(100), title.left(100));
            QVERIFY(column.endsWith(QLatin1String("...")));
        }

        // The same rule reaches the stored row.
        NewCard card = plainCard(title);
        const int id = CardAdder::store(card).id;
        QCOMPARE(row(id).value(QStringLiteral("title")).toString(), column);
    }

    void proposedTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("two lines") << QStringLiteral("first\r\nsecond") << QStringLiteral("first");
        QTest::newRow("one line") << QStringLiteral("only") << QStringLiteral("only");
        QTest::newRow("leading break, two lines")
            << QStringLiteral("\r\nword\r\nnext") << QStringLiteral("\r\nword");
        QTest::newRow("leading break, one line") << QStringLiteral("\r\nword") << QStringLiteral("\r\nword");
        QTest::newRow("persian") << QStringLiteral("سلام\r\nدنیا") << QStringLiteral("سلام");
        QTest::newRow("empty") << QString() << QString();
    }

    void proposedTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, proposal);
        QCOMPARE(CardAdder::proposedTitle(text), proposal);
    }

    // An empty title asks with the first line proposed; the answer becomes the title, Cancel ends
    // the add before any other question.
    void emptyTitleAsks_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("proceed");
        QTest::newRow("accepted") << QVariant(QStringLiteral("first")) << true;
        QTest::newRow("typed over") << QVariant(QStringLiteral("other")) << true;
        QTest::newRow("cancelled") << QVariant(QString()) << false;
    }

    void emptyTitleAsks()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, proceed);
        Prompt::queueAnswers({answer});
        const CardAdder::Check check =
            CardAdder::confirm(QString(), QStringLiteral("first\r\nsecond"), false);
        QCOMPARE(check.proceed, proceed);
        QCOMPARE(check.title, answer.toString());
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().at(0).kind, Prompt::InputBox);
        QCOMPARE(Prompt::asked().at(0).text, QStringLiteral("title?"));
        QCOMPARE(Prompt::asked().at(0).extra.toString(), QStringLiteral("first"));
    }

    void emptySideAAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("proceed");
        QTest::newRow("yes") << 6 << true;
        QTest::newRow("no") << 7 << false;
    }

    void emptySideAAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, proceed);
        Prompt::queueAnswers({answer});
        const CardAdder::Check check = CardAdder::confirm(QStringLiteral("picture only"), QString(), true);
        QCOMPARE(check.proceed, proceed);
        QCOMPARE(askedTexts(), QStringList{QStringLiteral("empty side A?")});
        QCOMPARE(Prompt::asked().at(0).buttons, 4);
    }

    // The same-title question: which cards count, and what each answer does.
    void sameTitle_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("storedDisabled");
        QTest::addColumn<bool>("otherSet");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<bool>("proceed");
        QTest::addColumn<bool>("showsCard");
        QTest::addColumn<QStringList>("asked");

        const QStringList none;
        const QStringList same{QStringLiteral("same title?")};
        const QStringList both{QStringLiteral("same title?"), QStringLiteral("show it?")};
        QTest::newRow("no such title")
            << "cat" << false << false << "dog" << QVariantList{} << true << false << none;
        QTest::newRow("yes adds a second")
            << "cat" << false << false << "cat" << QVariantList{6} << true << false << same;
        QTest::newRow("no, then show")
            << "cat" << false << false << "cat" << QVariantList{7, 6} << false << true << both;
        QTest::newRow("no, then no") << "cat" << false << false << "cat" << QVariantList{7, 7} << false
                                     << false << both;
        QTest::newRow("apostrophe") << "don't" << false << false << "don't" << QVariantList{7, 7} << false
                                    << false << both;
        QTest::newRow("other case") << "Cat" << false << false << "cAT" << QVariantList{6} << true << false
                                    << same;
        QTest::newRow("disabled card")
            << "cat" << true << false << "cat" << QVariantList{} << true << false << none;
        QTest::newRow("another set") << "cat" << false << true << "cat" << QVariantList{} << true << false
                                     << none;
    }

    void sameTitle()
    {
        QFETCH(QString, stored);
        QFETCH(bool, storedDisabled);
        QFETCH(bool, otherSet);
        QFETCH(QString, typed);
        QFETCH(QVariantList, answers);
        QFETCH(bool, proceed);
        QFETCH(bool, showsCard);
        QFETCH(QStringList, asked);

        const int other = AddLibrary(QStringLiteral("Other"), appState().UserId(), Delays, QString());
        const int id = insertCard(stored, otherSet ? other : m_set, storedDisabled);
        Prompt::queueAnswers(answers);
        const CardAdder::Check check = CardAdder::confirm(typed, QStringLiteral("text"), false);
        QCOMPARE(check.proceed, proceed);
        QCOMPARE(check.showCardId, showsCard ? id : 0);
        QCOMPARE(askedTexts(), asked);
    }

    // Every column of a new card as the window writes it.
    void storesTheRow()
    {
        const int earlier = insertCard(QStringLiteral("old"), m_set, false, 7);
        Q_UNUSED(earlier);
        NewCard card = plainCard(QStringLiteral("word"));
        card.boxNumber = 2;
        card.flashMod = 1;
        card.sideA.type = 5;
        card.sideA.image =
            m_folder->path() + QStringLiteral("data/(1)/image/qnimage") + card.guid + QStringLiteral(".JPG");
        card.sideA.audio =
            m_folder->path() + QStringLiteral("data/(1)/audio/QnAudio") + card.guid + QStringLiteral(".mp3");
        card.sideB.video =
            m_folder->path() + QStringLiteral("data/(1)/video/AnsVideo") + card.guid + QStringLiteral(".mp4");
        card.sideB.type = 3;
        const double before = SerialDate::now();
        const CardAdder::Stored stored = CardAdder::store(card);
        const double after = SerialDate::now();

        QVERIFY(stored.id > 0);
        QCOMPARE(stored.number, 8);
        const QVariantMap r = row(stored.id);
        QCOMPARE(r.value("guid").toString(), card.guid);
        QCOMPARE(r.value("flashcardnumber").toInt(), 8);
        QCOMPARE(r.value("userid").toInt(), appState().UserId());
        QCOMPARE(r.value("libraryid").toInt(), m_set);
        QCOMPARE(r.value("title").toString(), QStringLiteral("word"));
        QCOMPARE(r.value("mediapercenta").toInt(), -30);
        QCOMPARE(r.value("mediapercentb").toInt(), 70);
        QCOMPARE(r.value("qntext").toString(), QStringLiteral("word second line"));
        QCOMPARE(r.value("qnrtext").toString(), card.sideA.rtf);
        QCOMPARE(r.value("qnImage").toString(),
                 QStringLiteral("qnimage") + card.guid + QStringLiteral(".JPG"));
        QCOMPARE(r.value("qnaudio").toString(),
                 QStringLiteral("QnAudio") + card.guid + QStringLiteral(".mp3"));
        QCOMPARE(r.value("qnvideo").toString(), QString());
        QCOMPARE(r.value("anstext").toString(), QString());
        QCOMPARE(r.value("ansrtext").toString(), card.sideB.rtf);
        QCOMPARE(r.value("ansImage").toString(), QString());
        QCOMPARE(r.value("ansaudio").toString(), QString());
        QCOMPARE(r.value("ansvideo").toString(),
                 QStringLiteral("AnsVideo") + card.guid + QStringLiteral(".mp4"));
        QCOMPARE(r.value("lastaskdate").toDouble(), SerialDate::today() - 1);
        const double next = r.value("nextaskdate").toDouble();
        QVERIFY2(next >= before - 1e-6 && next <= after, qPrintable(QString::number(next, 'f', 10)));
        QCOMPARE(r.value("boxnumber").toInt(), 2);
        QCOMPARE(r.value("testmod").toString(), Delays);
        QCOMPARE(r.value("flashmod").toInt(), 1);
        QCOMPARE(r.value("qntype").toInt(), 5);
        QCOMPARE(r.value("anstype").toInt(), 3);
        QCOMPARE(r.value("detail").toString(), QStringLiteral("<Creator Name=tester>"));
        QCOMPARE(r.value("disabled").toInt(), 0);
        // Stored as serial-day numbers, never as text.
        QCOMPARE(
            Database::scalar(
                QStringLiteral("SELECT typeof(nextaskdate) || typeof(lastaskdate) FROM flashcard WHERE id=?"),
                {stored.id})
                .toString(),
            QStringLiteral("realreal"));
        // A card in a box above 0 is due the moment it is stored.
        QVERIFY(next <= SerialDate::now());
    }

    void firstCardOfASetIsNumberOne()
    {
        const int other = AddLibrary(QStringLiteral("Other"), appState().UserId(), Delays, QString());
        insertCard(QStringLiteral("elsewhere"), other, false, 40);
        QCOMPARE(CardAdder::store(plainCard()).number, 1);
        QCOMPARE(CardAdder::store(plainCard(QStringLiteral("next"))).number, 2);
    }

    // A side's rich text of more than 3000 characters lives in its text file, written whole.
    void longSides_data()
    {
        QTest::addColumn<int>("sizeA");
        QTest::addColumn<int>("sizeB");
        QTest::newRow("both 3000 stay") << 3000 << 3000;
        QTest::newRow("side A 3001") << 3001 << 200;
        QTest::newRow("side B 3001") << 200 << 3001;
        QTest::newRow("both long") << 9000 << 5000;
    }

    void longSides()
    {
        QFETCH(int, sizeA);
        QFETCH(int, sizeB);
        NewCard card = plainCard();
        card.sideA.rtf = rtfOfSize(sizeA);
        card.sideB.rtf = rtfOfSize(sizeB);
        // A character beyond Latin-1 comes back from the text file as it went in.
        card.sideB.rtf[card.sideB.rtf.indexOf(QLatin1Char('x'))] = QChar(0x0628);
        QCOMPARE(card.sideA.rtf.size(), sizeA);
        QCOMPARE(card.sideB.rtf.size(), sizeB);
        const int id = CardAdder::store(card).id;
        const QVariantMap r = row(id);
        for (int side : {0, 1}) {
            const QString full = side == 0 ? card.sideA.rtf : card.sideB.rtf;
            const QString column = r.value(side == 0 ? "qnrtext" : "ansrtext").toString();
            const QString path = MediaStore::textFilePath(m_set, side, card.guid);
            if (full.size() > 3000) {
                QCOMPARE(column, QStringLiteral("File"));
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.size(), qint64(full.size()) * 2);
                QCOMPARE(MediaStore::readTextFile(path), full);
            } else {
                QCOMPARE(column, full);
                QVERIFY(!QFile::exists(path));
            }
        }
    }

    // Side B without text, media or a longer rich text is not used: bit 1 and the bits from 256
    // up go from side A's mode bits.
    void sideBRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rtfSize");
        QTest::addColumn<QString>("media"); // "", "image", "audio" or "video"
        QTest::addColumn<int>("flashMod");
        QTest::addColumn<int>("stored");
        QTest::newRow("unused, 999") << QString() << 999 << QString() << 1 << 0;
        QTest::newRow("unused, high bits") << QString() << 100 << QString() << (256 | 512 | 4 | 2 | 1) << 6;
        QTest::newRow("rtf of 1000") << QString() << 1000 << QString() << 1 << 1;
        QTest::newRow("text") << QStringLiteral("x") << 999 << QString() << 1 << 1;
        QTest::newRow("picture") << QString() << 999 << QStringLiteral("image") << 1 << 1;
        QTest::newRow("audio") << QString() << 999 << QStringLiteral("audio") << 1 << 1;
        QTest::newRow("video") << QString() << 999 << QStringLiteral("video") << (256 | 1) << (256 | 1);
    }

    void sideBRule()
    {
        QFETCH(QString, text);
        QFETCH(int, rtfSize);
        QFETCH(QString, media);
        QFETCH(int, flashMod);
        QFETCH(int, stored);
        NewCard card = plainCard();
        card.flashMod = flashMod;
        card.sideB.text = text;
        card.sideB.rtf = rtfOfSize(rtfSize);
        const QString file = QStringLiteral("/tmp/x.bin");
        card.sideB.image = media == QLatin1String("image") ? file : QString();
        card.sideB.audio = media == QLatin1String("audio") ? file : QString();
        card.sideB.video = media == QLatin1String("video") ? file : QString();
        const CardAdder::Stored s = CardAdder::store(card);
        QCOMPARE(s.flashMod, stored);
        QCOMPARE(row(s.id).value("flashmod").toInt(), stored);
    }

    // Tag links in list order, at most 100; a group link when a group is active.
    void tagsAndGroup_data()
    {
        QTest::addColumn<QString>("labelIds");
        QTest::addColumn<QList<int>>("linked");
        QTest::addColumn<bool>("groupActive");
        QTest::newRow("two tags, a group") << "3,5" << QList<int>{3, 5} << true;
        QTest::newRow("reverse order") << "5,3" << QList<int>{5, 3} << false;
        QTest::newRow("none") << "" << QList<int>{} << false;
        QTest::newRow("comma first") << ",7" << QList<int>{7} << false;
        QList<int> hundred;
        QStringList many;
        for (int i = 1; i <= 150; ++i) {
            many << QString::number(i);
            if (i <= 100)
                hundred << i;
        }
        QTest::newRow("150 ids") << many.join(QLatin1Char(',')) << hundred << true;
    }

    void tagsAndGroup()
    {
        QFETCH(QString, labelIds);
        QFETCH(QList<int>, linked);
        QFETCH(bool, groupActive);
        if (groupActive) {
            const int group =
                int(Database::insert(QStringLiteral("INSERT INTO [group](libraryid,groupname) VALUES(?,?)"),
                                     {m_set, QStringLiteral("Verbs")}));
            appState().SetActiveGroup(group);
        }
        NewCard card = plainCard();
        card.labelIds = labelIds;
        const int id = CardAdder::store(card).id;

        QList<int> tags;
        QSqlQuery q = Database::query(
            QStringLiteral(
                "SELECT labelid, libraryid FROM labelflashcard WHERE flashcardid=? ORDER BY rowid"),
            {id});
        while (q.next()) {
            tags << q.value(0).toInt();
            QCOMPARE(q.value(1).toInt(), m_set);
        }
        QCOMPARE(tags, linked);
        QCOMPARE(
            count(QStringLiteral("SELECT count(*) FROM groupflashcard WHERE flashcardid=? AND groupid=?"),
                  {id, appState().ActiveGroup()}),
            groupActive ? 1 : 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM groupflashcard"), {}), groupActive ? 1 : 0);
    }

    // A failure after the row was begun leaves no row, no link and no text file behind.
    void failureStoresNothing()
    {
        const int group =
            int(Database::insert(QStringLiteral("INSERT INTO [group](libraryid,groupname) VALUES(?,?)"),
                                 {m_set, QStringLiteral("Verbs")}));
        appState().SetActiveGroup(group);
        Database::exec(QStringLiteral("DROP TABLE groupflashcard"));
        NewCard card = plainCard();
        card.sideA.rtf = rtfOfSize(4000);
        card.labelIds = QStringLiteral("3");
        QVERIFY_THROWS_EXCEPTION(DbError, CardAdder::store(card));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM flashcard"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM labelflashcard"), {}), 0);
        QVERIFY(!QFile::exists(MediaStore::textFilePath(m_set, 0, card.guid)));
    }
};

QTEST_MAIN(TestCardAdder)
#include "tst_cardadder.moc"
