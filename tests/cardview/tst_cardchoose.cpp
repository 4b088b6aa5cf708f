// Choose-answer mode: digit picks, the answer under the caret, and the card option commands.
#include "cards/detailtags.h"
#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mainplayer.h"
#include "cardview/cardvideoplayer.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"

#include <QtTest>

namespace {
float clockNow = 0;
float fakeClock()
{
    return clockNow;
}

void loadSide(FlashCard &view, int id, int qnAns)
{
    FlashCardSide side = FlashCardRecord::load(id)->side(qnAns);
    side.reveal = true;
    side.silent = true;
    ShowFlashCardSide(view, side);
}

QString detailWith(const QStringList &answersOldestFirst, const QString &correct)
{
    QString d;
    for (const QString &a : answersOldestFirst)
        d = AddDetailAnswer(d, a);
    return correct.isEmpty() ? d : SetDetailCorrectAnswer(d, correct);
}

// A stored card in choose-answer mode with the given detail.
int chooseCard(const QString &text, const QString &detail, int flashMod = 3)
{
    const int id = storeCard(QStringLiteral("choose"),
                             QStringLiteral("{\\rtf1\\ansi ") + text + QLatin1Char('}'), QString(), flashMod);
    Database::exec(QStringLiteral("UPDATE flashcard SET detail=? WHERE id=?"), {detail, id});
    return id;
}

bool underlinedAt(FlashCard &view, const QString &word)
{
    const qsizetype at = view.RTB->Text().lastIndexOf(word);
    view.RTB->setSelStart(int(at));
    view.RTB->setSelLength(int(word.size()));
    return view.RTB->SelUnderline().value_or(false);
}
} // namespace

class TstCardChoose : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(openCardViewData(m_data) > 0);
        Prompt::queueAnswers({});
        ChooseAnswerView::KeyClock = fakeClock;
    }

    void cleanupTestCase()
    {
        ChooseAnswerView::KeyClock = nullptr;
        m_data.reset();
    }

    void init()
    {
        appState().StarWords = false;
        clockNow += 10;
    }

    void digitKey_data()
    {
        QTest::addColumn<QStringList>("answers"); // oldest first
        QTest::addColumn<QString>("correct");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("call"); // "" none
        QTest::newRow("right") << QStringList{"(1)", "(2)"} << "(2)" << int('2') << "ClickAnswer 1";
        QTest::newRow("wrong") << QStringList{"(1)", "(2)"} << "(2)" << int('1') << "ClickAnswer 0 (2)";
        QTest::newRow("no correct answer") << QStringList{"(1)"} << "" << int('1') << "ClickAnswer 0 ";
        // "1)" is newer than "(1)", so it is the one picked.
        QTest::newRow("newest first") << QStringList{"(1)", "1)"} << "1)" << int('1') << "ClickAnswer 1";
        QTest::newRow("no such answer") << QStringList{"(1)"} << "(1)" << int('5') << "";
        QTest::newRow("letters are not keys") << QStringList{"(A)"} << "(A)" << int('A') << "";
    }

    // A digit picks the newest answer "(d)" or "d)" and reports right or wrong to the host.
    void digitKey()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, correct);
        QFETCH(int, key);
        QFETCH(QString, call);
        const int id = chooseCard(QStringLiteral("Pick: (1) one (2) two (3) three (A) a 1) x"),
                                  detailWith(answers, correct));
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        qint16 code = qint16(key);
        view.RTB_KeyPress(code);
        QCOMPARE(host.callsOf("ClickAnswer "), call.isEmpty() ? QStringList() : QStringList{call});
        QCOMPARE(code, call.isEmpty() ? qint16(key) : qint16(0));
    }

    // Digits count only one second after the previous key; every key renews the time. Outside
    // read mode or choose-answer mode digits are text.
    void keySpacing()
    {
        const int id = chooseCard(QStringLiteral("(1) one (2) two"), detailWith({"(1)", "(2)"}, "(1)"));
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        const float start = clockNow;
        const QList<float> times{start, start + 0.5f, start + 1.5f, start + 1.9f};
        QList<int> picked;
        for (float t : times) {
            clockNow = t;
            qint16 code = '1';
            view.RTB_KeyPress(code);
            picked << (code == 0 ? 1 : 0);
        }
        QCOMPARE(picked, (QList<int>{1, 0, 1, 0}));

        clockNow += 5;
        view.setLocked(false);
        qint16 code = '1';
        view.RTB_KeyPress(code);
        QCOMPARE(code, qint16('1'));

        view.setLocked(true);
        clockNow += 5;
        view.setFlashMod(1);
        code = '1';
        view.RTB_KeyPress(code);
        QCOMPARE(code, qint16('1'));
        QCOMPARE(host.callsOf("ClickAnswer ").size(), 2);
    }

    void currentAnswer_data()
    {
        QTest::addColumn<QString>("caretIn");
        QTest::addColumn<QString>("answer");
        QTest::newRow("inside an answer") << "cat"
                                          << "cat";
        QTest::newRow("the answer that ends the text") << "dog"
                                                       << "dog";
        QTest::newRow("plain text") << "Which"
                                    << "";
    }

    // The underlined run around the caret.
    void currentAnswer()
    {
        QFETCH(QString, caretIn);
        QFETCH(QString, answer);
        const int id =
            chooseCard(QStringLiteral("Which one barks? cat or dog"), detailWith({"cat", "dog"}, QString()));
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        view.RTB->setSelStart(int(view.RTB->Text().lastIndexOf(caretIn)) + 1);
        QCOMPARE(view.GetCurrentAnswer(), answer);
    }

    // Adding, marking and clearing answers write the detail and show at once.
    void answerCommands()
    {
        const int id = chooseCard(QStringLiteral("Which one barks? cat or dog"), QString());
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);

        // One character is no answer.
        view.RTB->setSelStart(int(view.RTB->Text().lastIndexOf(QLatin1String("dog"))));
        view.RTB->setSelLength(1);
        view.AddAnswersMnu_Click();
        QCOMPARE(cardValue(id, QStringLiteral("detail")).toString(), QString());

        view.RTB->setSelLength(3);
        view.AddAnswersMnu_Click();
        QStringList answers;
        QCOMPARE(GetDetailAnswers(cardValue(id, QStringLiteral("detail")).toString(), answers), 1);
        QCOMPARE(answers.value(1), QStringLiteral("dog"));
        QVERIFY(view.Locked());
        QVERIFY(underlinedAt(view, QStringLiteral("dog")));

        view.RTB->setSelStart(int(view.RTB->Text().lastIndexOf(QLatin1String("dog"))) + 1);
        view.SetCorrectMnu_Click();
        QCOMPARE(GetDetailCorrectAnswer(cardValue(id, QStringLiteral("detail")).toString()),
                 QStringLiteral("dog"));

        view.ClearCorrectMnu->trigger();
        QCOMPARE(GetDetailCorrectAnswer(cardValue(id, QStringLiteral("detail")).toString()), QString());
        QCOMPARE(GetDetailAnswers(cardValue(id, QStringLiteral("detail")).toString(), answers), 1);

        view.ClearAnswersMnu->trigger();
        QCOMPARE(GetDetailAnswers(cardValue(id, QStringLiteral("detail")).toString(), answers), 0);
        QVERIFY(!underlinedAt(view, QStringLiteral("dog")));
    }

    // The mode switches write the card's mode bits and tell the host; switching choose-answer
    // mode shows or hides the underlines at once.
    void modeSwitches()
    {
        const int id = chooseCard(QStringLiteral("cat or dog"), detailWith({"dog"}, "dog"), 1);
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        QVERIFY(!underlinedAt(view, QStringLiteral("dog")));
        host.calls.clear();
        view.ChooseAnswerMnu->trigger();
        QCOMPARE(cardValue(id, QStringLiteral("flashmod")).toInt(), 3);
        QCOMPARE(host.callsOf("Set"), (QStringList{"SetIKnow 3", "SetFlashMod 3"}));
        QVERIFY(underlinedAt(view, QStringLiteral("dog")));
        view.SideBMnu->trigger();
        QCOMPARE(cardValue(id, QStringLiteral("flashmod")).toInt(), 2);
        view.ChooseAnswerMnu->trigger();
        QCOMPARE(cardValue(id, QStringLiteral("flashmod")).toInt(), 0);
        QVERIFY(!underlinedAt(view, QStringLiteral("dog")));
        // The answers stay for the next time.
        QStringList answers;
        QCOMPARE(GetDetailAnswers(cardValue(id, QStringLiteral("detail")).toString(), answers), 1);
    }

    // The delay dialog's numbers become the card's delay list; cancelling keeps it.
    void changeTestDelays()
    {
        const int id = chooseCard(QStringLiteral("delays"), QString(), 1);
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        const QString before = cardValue(id, QStringLiteral("testmod")).toString();
        QString shown;
        QString answer;
        coreHooks().showTestDelays = [&](const QString &list, QWidget *) {
            shown = list;
            return answer;
        };
        view.ChangeTestMnu->trigger();
        QCOMPARE(shown, before);
        QCOMPARE(cardValue(id, QStringLiteral("testmod")).toString(), before);
        answer = QStringLiteral("1,3,9");
        view.ChangeTestMnu->trigger();
        QCOMPARE(cardValue(id, QStringLiteral("testmod")).toString(), QStringLiteral("Day{1,3,9}"));
        QCOMPARE(view.testMod(), QStringLiteral("Day{1,3,9}"));
        coreHooks().showTestDelays = nullptr;
    }
};

QTEST_MAIN(TstCardChoose)
#include "tst_cardchoose.moc"
