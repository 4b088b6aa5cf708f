#include "cards/mediastore.h"
#include "cards/sidetext.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "library/frmmove.h"
#include "platform/files/pathutils.h"
#include "platform/widgets/prompt.h"
#include "support/testdatafolder.h"
#include "support_groups.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QRadioButton>
#include <QSqlRecord>
#include <QtTest>

using namespace GroupTest;

namespace {
struct Fixture
{
    TestDataFolder folder;
    int otherUser = 0; // owns the set Far
    int far = 0;
    int setless = 0; // owns no set
    int user = 0;    // the current user, owning Words and Spare
    int set = 0;
    int spare = 0;
    Fixture()
    {
        otherUser = AddUser(QStringLiteral("anna"));
        far = AddLibrary(QStringLiteral("Far"), otherUser, QStringLiteral("Day{1}"), QString());
        setless = AddUser(QStringLiteral("nobody"));
        set = folder.addUserAndSet();
        user = appState().UserId();
        spare = AddLibrary(QStringLiteral("Spare"), user, QStringLiteral("Day{1}"), QString());
        loadGroupTexts();
        FrmMove::MoveSource = QStringLiteral("*All");
        FrmMove::MoveFlashcardId = 0;
        FrmMove::ListCardIds.clear();
        FrmMove::MoveTarget = {0, 0, false};
    }
};

// A card of the set with a picture and an audio clip on side A, a video on side B, a side B text
// kept in its file, a tag and a group path Verbs\Irregular.
int mediaCard(int setId, int box, double asked)
{
    const QString guid = NewGuid();
    const int id = int(Database::insert(
        QStringLiteral("INSERT INTO flashcard(libraryid,userid,guid,title,boxnumber,lastaskdate,nextaskdate,qnImage,"
                       "qnaudio,ansvideo,ansrtext,flashcardnumber) VALUES(?,?,?,'media',?,?,?,?,?,?,'File',1)"),
        {setId, appState().UserId(), guid, box, asked, asked + 2, QStringLiteral("qnImage") + guid + ".png",
         QStringLiteral("QnAudio") + guid + ".mp3", QStringLiteral("AnsVideo") + guid + ".avi"}));
    MediaStore::makeSetFolders(setId);
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(MediaStore::filePath(setId, MediaStore::Image, QStringLiteral("qnImage") + guid + ".png"), "png");
    write(MediaStore::filePath(setId, MediaStore::Audio, QStringLiteral("QnAudio") + guid + ".mp3"), "mp3");
    write(MediaStore::filePath(setId, MediaStore::Video, QStringLiteral("AnsVideo") + guid + ".avi"), "avi");
    MediaStore::writeTextFile(MediaStore::textFilePath(setId, 1, guid), QStringLiteral("long side B"));
    const int verbs = addGroup(setId, QStringLiteral("Verbs"));
    link(addGroup(setId, QStringLiteral("Irregular"), verbs), id);
    tag(setId, id, addTag(setId, QStringLiteral("hard")));
    return id;
}

QStringList filesOf(int setId)
{
    QStringList files;
    QDirIterator it(MediaStore::setFolder(setId), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files << it.fileInfo().dir().dirName() + QLatin1Char('/') + it.fileName().left(3);
    }
    files.sort();
    return files;
}

QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("quendal2.db")))
            continue;
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(path, f.readAll());
    }
    return files;
}

QVariantList row(int cardId)
{
    QSqlQuery q = Database::query(QStringLiteral("SELECT * FROM flashcard WHERE id=?"), {cardId});
    QVariantList values;
    if (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i);
    }
    return values;
}

int newestCard()
{
    return Database::scalar(QStringLiteral("SELECT max(id) FROM flashcard")).toInt();
}
} // namespace

class TstMoveCards : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        noQuestions();
    }

    void preselection_data()
    {
        QTest::addColumn<QString>("card"); // "open set", "other set", "none"
        QTest::addColumn<bool>("thisCard");
        QTest::addColumn<bool>("thisEnabled");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("setName");
        QTest::addColumn<bool>("move");
        QTest::newRow("a card of the open set") << "open set" << true << true << "anna" << "Far" << true;
        QTest::newRow("no card") << "none" << false << false << "tester" << "Words" << false;
        QTest::newRow("a card of another set") << "other set" << true << true << "tester" << "Words" << false;
    }

    void preselection()
    {
        QFETCH(QString, card);
        QFETCH(bool, thisCard);
        QFETCH(bool, thisEnabled);
        QFETCH(QString, user);
        QFETCH(QString, setName);
        QFETCH(bool, move);
        Fixture f;
        if (card == QLatin1String("open set"))
            FrmMove::MoveFlashcardId = addCard(f.set, 1);
        else if (card == QLatin1String("other set"))
            FrmMove::MoveFlashcardId = addCard(f.spare, 1);
        FrmMove w;
        QCOMPARE(w.CmbUsers->count(), 2); // a user without a set is not listed
        QCOMPARE(w.CmbUsers->currentText(), user);
        QCOMPARE(w.CmbLibraries->currentText(), setName);
        QCOMPARE(w.OptThis->isChecked(), thisCard);
        QCOMPARE(w.OptAll->isChecked(), !thisCard);
        QCOMPARE(w.OptThis->isEnabled(), thisEnabled);
        QCOMPARE(w.OptMove->isChecked(), move);
        // Another user lists that user's sets, the first chosen.
        w.CmbUsers->setCurrentIndex(w.CmbUsers->findText(QStringLiteral("tester")));
        QCOMPARE(w.CmbLibraries->count(), 2);
        QCOMPARE(w.CmbLibraries->currentText(), QStringLiteral("Words"));
    }

    void copyOrMoveOneCard_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    void copyOrMoveOneCard()
    {
        QFETCH(bool, move);
        Fixture f;
        const double asked = SerialDate::now() - 3;
        const int card = mediaCard(f.set, 4, asked);
        const QStringList sourceFiles = filesOf(f.set);
        QCOMPARE(sourceFiles, (QStringList{"audio/QnA", "image/qnI", "text/ans", "video/Ans"}));
        FrmMove::MoveSource = QStringLiteral("*All");
        FrmMove::MoveFlashcardId = card;
        Prompt::queueAnswers({QVariantMap{{"user", f.otherUser}, {"set", f.far}, {"move", move}}});
        FrmMove::ask();
        const int copy = newestCard();
        QVERIFY(copy != card);
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT libraryid,userid,boxnumber,lastaskdate,nextaskdate,title FROM flashcard WHERE id=?"),
            {copy});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), f.far);
        QCOMPARE(q.value(1).toInt(), f.otherUser);
        const double day1990 = SerialDate::fromDate(QDate(1990, 1, 1));
        QCOMPARE(q.value(2).toInt(), move ? 4 : 0);
        QCOMPARE(q.value(3).toDouble(), move ? asked : day1990);
        QCOMPARE(q.value(4).toDouble(), move ? asked + 2 : day1990);
        QCOMPARE(q.value(5).toString(), QStringLiteral("media"));
        // The files, the group path and the tag go with it.
        QCOMPARE(filesOf(f.far), sourceFiles);
        QCOMPARE(filesOf(f.set), move ? QStringList() : sourceFiles);
        QCOMPARE(count("flashcard", "id=?", {card}), move ? 0 : 1);
        QCOMPARE(Database::scalar(QStringLiteral("SELECT p.groupname || '/' || g.groupname FROM groupflashcard gf "
                                                 "JOIN [group] g ON g.id=gf.groupid JOIN [group] p ON p.id=g.parentgroup "
                                                 "WHERE gf.flashcardid=? AND g.libraryid=?"),
                                  {copy, f.far})
                     .toString(),
                 QStringLiteral("Verbs/Irregular"));
        QCOMPARE(count("labelflashcard lf JOIN label l ON l.id=lf.labelid",
                       "lf.flashcardid=? AND l.libraryid=? AND l.labelname='hard'", {copy, f.far}),
                 1);
    }

    void scopes_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("list"); // card letters for "*List"
        QTest::addColumn<QString>("copied");
        QTest::newRow("all cards, disabled ones too") << "*All" << "" << "abcde";
        QTest::newRow("asked today") << "*Today" << "" << "ab";
        QTest::newRow("asked today, back in box 1") << "*Not Passed" << "" << "a";
        QTest::newRow("a list, whatever its set") << "*List" << "cex" << "cex";
        QTest::newRow("an empty list") << "*List" << "" << "";
        QTest::newRow("no scope") << "" << "" << "";
    }

    void scopes()
    {
        QFETCH(QString, source);
        QFETCH(QString, list);
        QFETCH(QString, copied);
        Fixture f;
        const double today = SerialDate::today();
        QHash<QChar, int> cards;
        cards['a'] = addCard(f.set, 1, false, 1, QStringLiteral("a"));
        cards['b'] = addCard(f.set, 3, false, 2, QStringLiteral("b"));
        cards['c'] = addCard(f.set, 1, false, 3, QStringLiteral("c"));
        cards['d'] = addCard(f.set, 1, true, 4, QStringLiteral("d"));
        cards['e'] = addCard(f.set, 0, false, 5, QStringLiteral("e"));
        cards['x'] = addCard(f.spare, 1, false, 6, QStringLiteral("x"));
        for (QChar k : {'a', 'b', 'd'})
            Database::exec(QStringLiteral("UPDATE flashcard SET lastaskdate=? WHERE id=?"), {today + 0.5, cards[k]});
        Database::exec(QStringLiteral("UPDATE flashcard SET lastaskdate=? WHERE id=?"), {today - 0.5, cards['c']});
        QList<qint64> listed;
        for (QChar k : list)
            listed << cards[k];
        FrmMove::MoveSource = source;
        FrmMove::MoveFlashcardId = 0;
        FrmMove::ListCardIds = listed.isEmpty() ? QString() : QStringLiteral("(%1)").arg([&] {
            QStringList t;
            for (qint64 id : listed)
                t << QString::number(id);
            return t.join(QLatin1Char(','));
        }());
        Prompt::queueAnswers({QVariantMap{{"user", f.otherUser}, {"set", f.far}, {"move", false}, {"all", true}}});
        FrmMove::ask();
        QSqlQuery q = Database::query(QStringLiteral("SELECT title FROM flashcard WHERE libraryid=? ORDER BY title"),
                                      {f.far});
        QString titles;
        while (q.next())
            titles += q.value(0).toString();
        QCOMPARE(titles, copied);
        QCOMPARE(count("flashcard", "libraryid IN (?,?)", {f.set, f.spare}), 6); // copies leave the cards
    }

    void progressAndStop()
    {
        Fixture f;
        for (int i = 0; i < 3; ++i)
            addCard(f.set, 1, false, i + 1);
        FrmMove::MoveSource = QStringLiteral("*All");
        FrmMove w;
        w.choose(f.otherUser, f.far);
        w.OptCopy->setChecked(true);
        QStringList seen;
        QTimer::singleShot(0, &w, [&] {
            seen << w.LblCount->text();
            w.CmdCancel_Click(); // stops the run after the card in hand
        });
        w.CmdOK_Click();
        QCOMPARE(seen, QStringList{"0(1)"});
        QCOMPARE(count("flashcard", "libraryid=?", {f.far}), 0);
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void intoTheSameSetNothingChanges()
    {
        Fixture f;
        const int card = mediaCard(f.set, 2, SerialDate::now());
        const QVariantList before = row(card);
        const auto files = snapshot(f.folder.path());
        const int links = count("groupflashcard", QString());
        for (bool all : {false, true}) {
            FrmMove::MoveSource = QStringLiteral("*All");
            FrmMove::MoveFlashcardId = card;
            Prompt::queueAnswers({QVariantMap{{"user", f.user}, {"set", f.set}, {"move", true}, {"all", all}}});
            FrmMove::ask();
        }
        QCOMPARE(row(card), before);
        QCOMPARE(snapshot(f.folder.path()), files);
        QCOMPARE(count("flashcard", QString()), 1);
        QCOMPARE(count("groupflashcard", QString()), links);
        QCOMPARE(askedTexts(), (QStringList{"FrmMove", "FrmMove"}));
    }

    void targetOnly()
    {
        Fixture f;
        const int card = addCard(f.set, 1);
        FrmMove::MoveSource = QStringLiteral("**FlashCard**");
        FrmMove::MoveTarget = {7, 7, true};
        Prompt::queueAnswers({QVariantMap{{"user", f.otherUser}, {"set", f.far}, {"move", false}}});
        FrmMove::ask();
        QCOMPARE(FrmMove::MoveTarget.setId, f.far);
        QCOMPARE(FrmMove::MoveTarget.userId, f.otherUser);
        QCOMPARE(FrmMove::MoveTarget.move, false);
        QCOMPARE(count("flashcard", "libraryid=?", {f.set}), 1);
        QCOMPARE(count("flashcard", "id=?", {card}), 1);
        Prompt::queueAnswers({QVariant()});
        FrmMove::ask();
        QCOMPARE(FrmMove::MoveTarget.setId, 0);
        QCOMPARE(FrmMove::MoveTarget.userId, 0);
    }

    void aCardThatCannotBeCopiedStays()
    {
        Fixture f;
        const int card = mediaCard(f.set, 2, SerialDate::now());
        // The target's picture folder cannot be made: a file stands in its place.
        QDir().mkpath(MediaStore::setFolder(f.far));
        QFile blocker(MediaStore::setFolder(f.far) + QStringLiteral("image"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QStringList files = filesOf(f.set);
        FrmMove::MoveFlashcardId = card;
        Prompt::queueAnswers({QVariantMap{{"user", f.otherUser}, {"set", f.far}, {"move", true}}, 1});
        FrmMove::ask();
        QCOMPARE(Prompt::asked().last().kind, Prompt::MessageBox);
        QVERIFY(Prompt::asked().last().text.endsWith(QLatin1String("(1)")));
        QCOMPARE(count("flashcard", "id=?", {card}), 1);
        QCOMPARE(count("flashcard", "libraryid=?", {f.far}), 0);
        QCOMPARE(filesOf(f.set), files);
    }

    // What a side's gate leaves out of the copies of a run is said once, after it, however many
    // cards it was left out of.
    void leftOutSaidOnceARun()
    {
        Fixture f;
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        png.append(QByteArray(1200 * 1000, 'p'));
        const QString picture =
            QStringLiteral("{\\pict\\pngblip ") + QString::fromLatin1(png.toHex()) + QLatin1Char('}');
        const QString overBound = QStringLiteral("{\\rtf1\\ansi words ") + picture + picture + QLatin1Char('}');
        QVERIFY(overBound.size() > SideText::MaxChars);
        for (int i = 0; i < 2; ++i) {
            const int card = mediaCard(f.set, 1, SerialDate::now());
            const QString guid =
                Database::scalar(QStringLiteral("SELECT guid FROM flashcard WHERE id=?"), {card}).toString();
            QVERIFY(MediaStore::writeTextFile(MediaStore::textFilePath(f.set, 1, guid), overBound));
        }
        FrmMove::MoveSource = QStringLiteral("*All");
        Prompt::queueAnswers(
            {QVariantMap{{"user", f.otherUser}, {"set", f.far}, {"move", false}, {"all", true}}, 1, 1, 1});
        FrmMove::ask();
        QTest::qWait(50); // a message put off till the loop runs
        QCOMPARE(count("flashcard", "libraryid=?", {f.far}), 2);
        SideText::Admitted leftOut;
        leftOut.picturesLeftOut = 1;
        QStringList said;
        for (const Prompt::Question &q : Prompt::asked()) {
            if (q.kind == Prompt::MessageBox)
                said << q.text;
        }
        QCOMPARE(said, QStringList{SideText::leftOutText(leftOut)});
    }
};

QTEST_MAIN(TstMoveCards)
#include "tst_movecards.moc"
