// Reading a side aloud, its audio clips, and the word pop-up of read mode.
#include "cards/detailtags.h"
#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cards/speechclient.h"
#include "cardview/cardbutton.h"
#include "cardview/cardvideoplayer.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/textencoders.h"
#include "platform/processes/shellapp.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QtTest>

namespace {
QStringList playerLog;

void loadSide(FlashCard &view, int id, int qnAns)
{
    FlashCardSide side = FlashCardRecord::load(id)->side(qnAns);
    side.reveal = true;
    side.silent = true;
    ShowFlashCardSide(view, side);
}

QString rtfOf(const QString &plain)
{
    return QStringLiteral("{\\rtf1\\ansi ") + plain + QLatin1Char('}');
}

// A left click on the text with the caret (and selection) already placed.
void clickText(FlashCard &view, int caret, int length = 0)
{
    view.RTB->setSelStart(caret);
    view.RTB->setSelLength(length);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                        view.RTB->viewport()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(view.RTB->viewport(), &release);
}

// The word pop-up as it was when it opened: the captions of its visible items.
QStringList shownItems;

void answerWordMenu(FlashCard &view, const QString &item)
{
    shownItems.clear();
    Prompt::setAnswerer([&view, item](const Prompt::Question &q) -> QVariant {
        if (q.kind == Prompt::Modal && q.text == QLatin1String("WordMnu")) {
            for (QAction *a : view.WordMnu->actions()) {
                if (a->isVisible())
                    shownItems << a->objectName() + QLatin1Char('=') + a->text();
            }
            return item;
        }
        return QVariant();
    });
}
} // namespace

class TstWordPopup : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    QList<QUrl> m_opened;

public Q_SLOTS:
    void openUrl(const QUrl &url) { m_opened << url; }

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        m_data->addUserAndSet();
        SetSpeechProgramPath(m_data->path() + QStringLiteral("no-speech-program"));
        logMainPlayer(playerLog);
        CardVideoPlayer::setObserver([](CardVideoPlayer *, CardVideoPlayer::Action, const QString &) {});
        SetShellOpener([this](const QUrl &url) { openUrl(url); });
    }

    void cleanupTestCase()
    {
        SetShellOpener({});
        m_data.reset();
    }

    void init()
    {
        appState().StarWords = false;
        appState().TextToSpeechA = false;
        appState().TextToSpeechB = false;
        appState().SrtEnable = false;
        appState().SrtPath.clear();
        Prompt::clear();
        Prompt::setAnswerer({});
        Prompt::queueAnswers({}); // any question a test does not expect aborts it
        playerLog.clear();
        forgetSpokenText();
        FlashCard::PickedWord = QStringLiteral("<none>");
    }

    // The word around the caret: a click anywhere in it or right after it picks it whole.
    void pickWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("picked"); // "<none>": no word, no pop-up
        QTest::newRow("middle") << "say hello now" << 6 << 0 << "hello";
        QTest::newRow("start") << "say hello now" << 4 << 0 << "hello";
        QTest::newRow("right after") << "say hello now" << 9 << 0 << "hello";
        QTest::newRow("first word") << "hello now" << 0 << 0 << "hello";
        QTest::newRow("one letter") << "a b c" << 1 << 0 << "<none>";
        QTest::newRow("before the apostrophe") << "it's done" << 1 << 0 << "it";
        QTest::newRow("one letter after the apostrophe") << "it's done" << 4 << 0 << "<none>";
        QTest::newRow("digits end a word") << "abc123def" << 2 << 0 << "abc";
        QTest::newRow("Persian") << "سلام دنیا" << 2 << 0 << "سلام";
        QTest::newRow("40 selected: the first 30")
            << "abcdefghij abcdefghij abcdefghij abcdefghij" << 0 << 40 << "abcdefghij abcdefghij abcdefgh";
        QTest::newRow("one selected: the word") << "say hello now" << 5 << 1 << "hello";
    }

    void pickWord()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, length);
        QFETCH(QString, picked);
        const int id = storeCard(QStringLiteral("card"), rtfOf(text));
        FlashCard view;
        loadSide(view, id, 0);
        answerWordMenu(view, QString());
        clickText(view, caret, length);
        QCOMPARE(FlashCard::PickedWord, picked);
        QCOMPARE(Prompt::asked().size(), picked == QLatin1String("<none>") ? 0 : 1);
        if (picked != QLatin1String("<none>")) {
            // Without the dictionary program the word is offered for copying.
            QVERIFY2(shownItems.contains(QStringLiteral("WordDicMnu=") + picked + QStringLiteral(" (Copy)")),
                     qPrintable(shownItems.join(',')));
            QVERIFY(shownItems.contains(QStringLiteral("MnuWiktionary=Wiktionary")));
            QCOMPARE(shownItems.contains(QStringLiteral("MnuSpeech=Speech")), length > 0);
        }
    }

    // The dictionary item without the dictionary program copies the word; the text keeps its
    // caret.
    void copyWord()
    {
        const int id = storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("one {\\b bold} word")));
        FlashCard view;
        loadSide(view, id, 0);
        QGuiApplication::clipboard()->clear();
        answerWordMenu(view, QStringLiteral("WordDicMnu"));
        clickText(view, 6);
        QCOMPARE(FlashCard::PickedWord, QStringLiteral("bold"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bold"));
        QCOMPARE(view.RTB->SelStart(), 6);
        QCOMPARE(view.RTB->SelLength(), 0);
    }

    // A click inside an in-text audio marker plays this side's clip of that number, and
    // nothing else; a marker of one digit is none.
    void audioMarker_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("clip"); // -1: nothing plays
        QTest::newRow("side A, 03") << 0 << "hear <03) this" << 6 << 3;
        QTest::newRow("side B, 12, at the bracket") << 1 << "hear <12) this" << 8 << 12;
        QTest::newRow("one digit") << 0 << "xx <3) yy" << 4 << -1;
    }

    void audioMarker()
    {
        QFETCH(int, side);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, clip);
        const int id = storeCard(QStringLiteral("card"), rtfOf(text), rtfOf(text));
        const QString guid = cardValue(id, QStringLiteral("guid")).toString();
        // The clip as an older set stored it: its name in small letters.
        QString stored;
        if (clip >= 0) {
            stored = MediaStore::markerClipName(side, guid, clip).toLower();
            const QString path = MediaStore::filePath(appState().LibraryId(), MediaStore::Audio, stored);
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("clip") == 4);
        }
        FlashCard view;
        loadSide(view, id, side);
        answerWordMenu(view, QString());
        clickText(view, caret);
        if (clip < 0) {
            QVERIFY(!playerLog.join(',').contains(QLatin1String("play")));
            return;
        }
        QVERIFY(Prompt::asked().isEmpty());
        QCOMPARE(playerLog, QStringList{QStringLiteral("play ") + stored});
    }

    // A click inside a marked title of another card offers that card in the card list.
    void cardLink()
    {
        appState().SetStarWords(true);
        storeCard(QStringLiteral("Apple"), rtfOf(QStringLiteral("fruit")));
        const int id = storeCard(QStringLiteral("Pie"), rtfOf(QStringLiteral("Apple pie")));
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        QCOMPARE(view.RTB->Text(), QStringLiteral("`Apple* pie"));
        answerWordMenu(view, QStringLiteral("ShowListMnu"));
        clickText(view, 3);
        QVERIFY2(shownItems.contains(QStringLiteral("ShowListMnu=Apple (FlashCard)")),
                 qPrintable(shownItems.join(',')));
        QCOMPARE(host.callsOf(QStringLiteral("ShowWord")), QStringList{"ShowWord Apple"});
        // Outside the mark, no card is offered.
        answerWordMenu(view, QString());
        clickText(view, 9);
        QVERIFY(!shownItems.join(',').contains(QLatin1String("ShowListMnu")));
    }

    // Choose-answer mode: a click on an underlined answer is judged against the correct one.
    void answerClick_data()
    {
        QTest::addColumn<QString>("correct");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("call"); // empty: no answer; the pop-up offers to set it
        QTest::newRow("right") << "cat"
                               << "cat"
                               << "ClickAnswer 1";
        QTest::newRow("wrong") << "cat"
                               << "dog"
                               << "ClickAnswer 0 cat";
        QTest::newRow("no correct answer") << ""
                                           << "dog"
                                           << "";
    }

    void answerClick()
    {
        QFETCH(QString, correct);
        QFETCH(QString, clicked);
        QFETCH(QString, call);
        const QString text = QStringLiteral("cat or dog? cat dog");
        const int id = storeCard(QStringLiteral("q"), rtfOf(text), QString(), 3);
        QString detail = AddDetailAnswer(QString(), QStringLiteral("cat"));
        detail = AddDetailAnswer(detail, QStringLiteral("dog"));
        if (!correct.isEmpty())
            detail = SetDetailCorrectAnswer(detail, correct);
        Database::exec(QStringLiteral("UPDATE flashcard SET detail=? WHERE id=?"), {detail, id});
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        answerWordMenu(view, QString());
        clickText(view, int(text.lastIndexOf(clicked)) + 1);
        QCOMPARE(host.callsOf(QStringLiteral("ClickAnswer ")),
                 call.isEmpty() ? QStringList() : QStringList{call});
        if (call.isEmpty())
            QVERIFY2(shownItems.contains(QStringLiteral("SetCorrectMnu=Set Correct Answer")),
                     qPrintable(shownItems.join(',')));
        else
            QVERIFY(Prompt::asked().isEmpty());
        // A click outside the answers hides the item again.
        answerWordMenu(view, QString());
        clickText(view, 1);
        QVERIFY(!shownItems.join(',').contains(QLatin1String("SetCorrectMnu")));
    }

    // Revealing by a click on the cover first stops what plays, then reads the side: its clip.
    void coverClickReads()
    {
        const int id = storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("word")));
        FlashCard view;
        view.setQnAns(0);
        view.setId(id);
        view.setRTFText(rtfOf(QStringLiteral("word")));
        view.setAudiofilename(m_data->path() + QStringLiteral("clip.mp3"));
        view.setReadStatus(1);
        QTest::mouseClick(view.PicCover, Qt::LeftButton);
        QCOMPARE(view.showState(), qint16(1));
        QCOMPARE(playerLog, (QStringList{"stop", "play clip.mp3"}));
    }

    // The read button always reads; a text of blanks only is not spoken.
    void readButton_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("text") << "Hello there"
                              << "Hello there";
        QTest::newRow("blanks") << "   "
                                << "<nothing>";
    }

    void readButton()
    {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        const int id = storeCard(QStringLiteral("card"), rtfOf(text));
        FlashCard view;
        loadSide(view, id, 0);
        QVERIFY(!view.CmdAudio2->isHidden());
        view.CmdAudio2->click();
        QCOMPARE(spokenText(), spoken);
    }

    // The lookups of the pop-up: translation and speech of the selection, Wiktionary and the
    // subtitle search for the word.
    void lookups_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("expected");
        QTest::newRow("translate") << "MnuTranslate"
                                   << "translate: good morning";
        QTest::newRow("speech") << "MnuSpeech"
                                << "spoken: good morning";
        QTest::newRow("wiktionary") << "MnuWiktionary"
                                    << "opened: https://fa.wiktionary.org/wiki/";
        QTest::newRow("subtitles") << "FindSRTMnu"
                                   << "search: good morning";
    }

    void lookups()
    {
        QFETCH(QString, item);
        QFETCH(QString, expected);
        appState().WiktionaryLanguage = QStringLiteral("Persian");
        appState().SrtEnable = true;
        appState().SrtPath = m_data->path();
        QString got;
        coreHooks().translateText = [&](const QString &t) { got = QStringLiteral("translate: ") + t; };
        coreHooks().searchSubtitles = [&](const QString &w) { got = QStringLiteral("search: ") + w; };
        const auto restore = qScopeGuard([] {
            coreHooks().translateText = nullptr;
            coreHooks().searchSubtitles = nullptr;
        });
        m_opened.clear();
        const int id = storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("good morning all")));
        FlashCard view;
        loadSide(view, id, 0);
        answerWordMenu(view, item);
        clickText(view, 0, 12);
        QVERIFY(shownItems.join(',').contains(item));
        if (item == QLatin1String("MnuSpeech"))
            got = QStringLiteral("spoken: ") + spokenText();
        else if (item == QLatin1String("MnuWiktionary") && !m_opened.isEmpty())
            got = QStringLiteral("opened: ") + m_opened.at(0).toString(QUrl::FullyEncoded);
        if (item == QLatin1String("MnuWiktionary"))
            expected =
                QStringLiteral("opened: ") + QUrl(expected.mid(8) + UrlEncode(QStringLiteral("good morning")))
                                                 .toString(QUrl::FullyEncoded);
        QCOMPARE(got, expected);
    }
};

QTEST_MAIN(TstWordPopup)
#include "tst_wordpopup.moc"
