// The card view's commands on the whole card: box by hand, delete, tags, the card list.
#include "cards/cardselection.h"
#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mainplayer.h"
#include "cardview/cardvideoplayer.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "platform/files/pathutils.h"
#include "platform/widgets/prompt.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"

#include <QPushButton>
#include <QtTest>

namespace {
void loadSide(FlashCard &view, int id, int qnAns)
{
    FlashCardSide side = FlashCardRecord::load(id)->side(qnAns);
    side.reveal = true;
    side.silent = true;
    ShowFlashCardSide(view, side);
}

int historyRows(int id)
{
    return Database::scalar(QStringLiteral("SELECT COUNT(*) FROM flashcardhistory WHERE flashcardid=?"), {id})
        .toInt();
}
} // namespace

class TstCardBox : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    int m_set = 0;

private Q_SLOTS:
    void initTestCase()
    {
        m_set = openCardViewData(m_data);
        QVERIFY(m_set > 0);
    }

    void cleanupTestCase()
    {
        Prompt::setAnswerer({});
        SetLabelChooser({});
        m_data.reset();
    }

    void init()
    {
        appState().StarWords = false;
        Prompt::setAnswerer({});
        Prompt::queueAnswers({}); // an unexpected question aborts the test
        Prompt::clear();
    }

    void boxByHand_data()
    {
        QTest::addColumn<int>("fromBox");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<int>("toBox");
        QTest::newRow("disabled card, lower box") << 5 << true << 3;
        QTest::newRow("the box it has") << 2 << false << 2;
        QTest::newRow("back to new") << 4 << false << 0;
    }

    // The box menu puts the card into a box, enabled and due now, and adds one history row with
    // answer 3; dates are serial days stored as numbers.
    void boxByHand()
    {
        QFETCH(int, fromBox);
        QFETCH(bool, disabled);
        QFETCH(int, toBox);
        const int id = storeCard(QStringLiteral("box"), QStringLiteral("box"));
        Database::exec(
            QStringLiteral("UPDATE flashcard SET boxnumber=?, disabled=?, nextaskdate=? WHERE id=?"),
            {fromBox, disabled ? 1 : 0, SerialDate::Never, id});
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);

        const double before = SerialDate::now();
        Prompt::queueAnswers({QStringLiteral("Box%1Mnu").arg(toBox)});
        view.CmdBoxNumber->click();
        const double after = SerialDate::now();

        QSqlQuery card = Database::query(
            QStringLiteral(
                "SELECT boxnumber, disabled, lastaskdate, nextaskdate, typeof(nextaskdate) FROM flashcard "
                "WHERE id=?"),
            {id});
        QVERIFY(card.next());
        QCOMPARE(card.value(0).toInt(), toBox);
        QCOMPARE(card.value(1).toInt(), 0);
        QVERIFY(card.value(2).toDouble() >= before && card.value(2).toDouble() <= after);
        QCOMPARE(card.value(3).toDouble(), card.value(2).toDouble());
        QCOMPARE(card.value(4).toString(), QStringLiteral("real"));

        QSqlQuery history = Database::query(
            QStringLiteral("SELECT boxnumber, answer, libraryid, guid, askdate, typeof(askdate), userid FROM "
                           "flashcardhistory WHERE flashcardid=?"),
            {id});
        QVERIFY(history.next());
        QCOMPARE(history.value(0).toInt(), toBox);
        QCOMPARE(history.value(1).toInt(), 3);
        QCOMPARE(history.value(2).toInt(), m_set);
        QCOMPARE(history.value(3).toString(), cardValue(id, QStringLiteral("guid")).toString());
        QCOMPARE(history.value(4).toDouble(), card.value(2).toDouble());
        QCOMPARE(history.value(5).toString(), QStringLiteral("real"));
        QVERIFY(appState().UserId() > 0);
        QCOMPARE(history.value(6).toInt(), appState().UserId()); // as every history row does
        QVERIFY(!history.next());

        QCOMPARE(view.boxNumber(), toBox);
        QCOMPARE(view.CmdBoxNumber->text(), boxName(toBox));
    }

    // The card and its history row change together: when the history row cannot be written, the
    // card keeps its box and the user is told.
    void boxChangeIsOneWrite()
    {
        const int id = storeCard(QStringLiteral("whole"), QStringLiteral("whole"));
        Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=5 WHERE id=?"), {id});
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        Database::exec(QStringLiteral("ALTER TABLE flashcardhistory RENAME TO historyaway"));
        Prompt::queueAnswers({1});
        view.changebox(2);
        Database::exec(QStringLiteral("ALTER TABLE historyaway RENAME TO flashcardhistory"));
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().first().text, GetLangText(QStringLiteral("boxchangefailed")));
        QCOMPARE(cardValue(id, QStringLiteral("boxnumber")).toInt(), 5);
        QCOMPARE(historyRows(id), 0);
        QCOMPARE(view.boxNumber(), 5);
    }

    // Side B and generated tests offer no box menu; the add-card window's new card does, and
    // takes the box without writing any row.
    void boxMenuOffered()
    {
        const int id = storeCard(QStringLiteral("sides"), QStringLiteral("a"), QStringLiteral("b"));
        RecordingHost host;
        FlashCard sideB(&host);
        loadSide(sideB, id, 1);
        sideB.CmdBoxNumber->click();
        QVERIFY(Prompt::asked().isEmpty());

        FlashCardSide test;
        test.id = -1;
        test.reveal = true;
        test.silent = true;
        FlashCard generated(&host);
        ShowFlashCardSide(generated, test);
        generated.CmdBoxNumber->click();
        QVERIFY(Prompt::asked().isEmpty());

        FlashCardSide fresh;
        fresh.guid = NewGuid();
        fresh.libraryId = m_set;
        fresh.reveal = true;
        fresh.silent = true;
        FlashCard newCard(&host);
        ShowFlashCardSide(newCard, fresh);
        const int rows = Database::scalar(QStringLiteral("SELECT COUNT(*) FROM flashcardhistory")).toInt();
        Prompt::queueAnswers({QStringLiteral("Box4Mnu")});
        newCard.CmdBoxNumber->click();
        QCOMPARE(newCard.boxNumber(), 4);
        QCOMPARE(Database::scalar(QStringLiteral("SELECT COUNT(*) FROM flashcardhistory")).toInt(), rows);
    }

    void deleteCard_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes") << 6 << true;
        QTest::newRow("no") << 7 << false;
    }

    // Delete asks first; Yes deletes the card and tells the host.
    void deleteCard()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        const int id = storeCard(QStringLiteral("gone"), QStringLiteral("gone"));
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        Prompt::queueAnswers({answer});
        view.DeleteMnu->trigger();
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().first().text, GetLangText(QStringLiteral("%36%")));
        QCOMPARE(cardValue(id, QStringLiteral("id")).isValid(), !deleted);
        QCOMPARE(host.callsOf("DeleteFlashCardPrompt").size(), deleted ? 1 : 0);
    }

    // The add-card window's new card is not deleted, and nothing is asked.
    void deleteUnsavedCard()
    {
        FlashCardSide fresh;
        fresh.guid = NewGuid();
        fresh.libraryId = m_set;
        fresh.reveal = true;
        fresh.silent = true;
        RecordingHost host;
        FlashCard view(&host);
        ShowFlashCardSide(view, fresh);
        view.DeleteMnu->trigger();
        QVERIFY(Prompt::asked().isEmpty());
        QVERIFY(host.callsOf("DeleteFlashCardPrompt").isEmpty());
    }

    // Tags: a stored card opens the tags window on itself; a new card chooses from the host's list
    // and hands the choice back.
    void tags()
    {
        QStringList chooser;
        SetLabelChooser([&](const QString &list, int card, QWidget *) -> std::optional<QString> {
            chooser << QStringLiteral("%1|%2").arg(list).arg(card);
            return QStringLiteral("7,9");
        });
        const int id = storeCard(QStringLiteral("tagged"), QStringLiteral("tagged"));
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        view.MnuLabel->trigger();
        QCOMPARE(chooser, QStringList{QStringLiteral("|%1").arg(id)});
        QVERIFY(host.callsOf("labelIDs ").isEmpty());

        chooser.clear();
        FlashCardSide fresh;
        fresh.guid = NewGuid();
        fresh.libraryId = m_set;
        fresh.reveal = true;
        fresh.silent = true;
        FlashCard newCard(&host);
        ShowFlashCardSide(newCard, fresh);
        host.labelIds = QStringLiteral(",3,4");
        newCard.MnuLabel->trigger();
        QCOMPARE(chooser, QStringList{QStringLiteral(",3,4|0")});
        QCOMPARE(host.labelIds, QStringLiteral("7,9"));
        SetLabelChooser({});
    }

    // A linked title opens the card list for it through the host.
    void showList()
    {
        RecordingHost host;
        FlashCard view(&host);
        view.ShowListMnu_Click(QStringLiteral("apple"));
        QCOMPARE(host.callsOf("ShowWord"), QStringList{QStringLiteral("ShowWord apple")});
    }
};

QTEST_MAIN(TstCardBox)
#include "tst_cardbox.moc"
