// The card view's read and edit modes, its keys and shortcuts, and saving a side.
#include "cards/detailtags.h"
#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cards/sidetext.h"
#include "cardview/cardbutton.h"
#include "cardview/cardformatbar.h"
#include "cardview/cardvideoplayer.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/settingsstore.h"
#include "core/writefailuretext.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/textpicture.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"
#include "support/hangguard.h"
#include "support/paintedtext.h"
#include "support/picturertf.h"
#include "support/smalldisk.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <cerrno>

namespace {
// Loads a stored side into a view through the filler, revealed or covered.
void loadSide(FlashCard &view, int id, int qnAns, bool reveal = true)
{
    FlashCardSide side = FlashCardRecord::load(id)->side(qnAns);
    side.reveal = reveal;
    side.silent = true;
    ShowFlashCardSide(view, side);
}

// Types text as key events that carry it (also for scripts QTest::keyClicks cannot type).
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        pressKey(w, Qt::Key_unknown, {}, QString(c));
}

QString rtfOf(const QString &plain)
{
    return QStringLiteral("{\\rtf1\\ansi ") + plain + QLatin1Char('}');
}

// A card whose side B text is "a", a 2400 x 1800 picture shown at shown pixels, " b".
int storePictureCard(QSize shown, QColor colour)
{
    return storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("word")),
                     pictureRtf(flatPicture(QSize(2400, 1800), colour), QSize(2400, 1800), shown));
}

// A view of a size in a window not shown yet.
struct SizedView
{
    RecordingHost host;
    FlashCard view{&host};
    explicit SizedView(QSize size = QSize(600, 450))
    {
        host.resize(size + QSize(20, 20));
        view.resize(size);
    }
};

// The row's side text as the views read it: the column, or the side's text file.
QString storedSide(int id, int qnAns)
{
    const QString value =
        cardValue(id, qnAns == 0 ? QStringLiteral("qnrtext") : QStringLiteral("ansrtext")).toString();
    if (value != QLatin1String("File"))
        return value;
    bool ok = false;
    const QString text =
        MediaStore::readTextFile(MediaStore::textFilePath(appState().LibraryId(), qnAns,
                                                          cardValue(id, QStringLiteral("guid")).toString()),
                                 &ok);
    return ok ? text : QStringLiteral("<missing file>");
}

QString textFile(int id, int qnAns)
{
    return MediaStore::textFilePath(appState().LibraryId(), qnAns,
                                    cardValue(id, QStringLiteral("guid")).toString());
}
} // namespace

class TstCardEdit : public QObject
{
    Q_OBJECT

    // One data folder for the whole run (each test makes its own cards): making a database
    // for every row would cost more than the tests.
    std::unique_ptr<TestDataFolder> m_data;
    int m_set = 0;

public:
    static void initMain() { SmallDisk::enter(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_set = openCardViewData(m_data);
        QVERIFY(m_set > 0);
        Prompt::queueAnswers({}); // any question a test does not expect aborts it
    }

    void cleanupTestCase() { m_data.reset(); }

    void init()
    {
        appState().StarWords = false;
        Prompt::clear();
    }

    void editable_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("flashMod");
        QTest::addColumn<bool>("editable");
        QTest::newRow("stored card") << 1 << 1 << true;
        QTest::newRow("new card") << 0 << 1 << true;
        QTest::newRow("generated test") << -1 << 1 << false;
        QTest::newRow("not editable") << 1 << 5 << false;
    }

    // Only editable sides enter edit mode; edit mode shows the format bar on white.
    void editable()
    {
        QFETCH(int, id);
        QFETCH(int, flashMod);
        QFETCH(bool, editable);
        storeCard(QStringLiteral("card"), QStringLiteral("a"));
        FlashCard view;
        view.setId(id);
        view.setFlashMod(flashMod);
        view.setRTFText(QStringLiteral("text"));
        QVERIFY(view.Locked());
        view.setLocked(false);
        QCOMPARE(view.Editable(), editable);
        QCOMPARE(view.Locked(), !editable);
        QCOMPARE(view.textEditor()->PicFont->isHidden(), !editable);
        QCOMPARE(view.RTB->BackColor(), editable ? FlashCard::EditBackColor : FlashCard::ReadBackColor);
        // The font lists are filled once however often edit mode is entered.
        view.setLocked(true);
        view.setLocked(false);
        QCOMPARE(view.textEditor()->PicFont->CmbFontSize->count(), editable ? 25 : 0);
    }

    // A side stored past its bound shows only the words that say so: it never enters edit mode,
    // so those words can never be saved over the stored side.
    void tooLargeSideStaysAsStored()
    {
        const int id = storeCard(QStringLiteral("card"), QStringLiteral("x"));
        const FlashCardRecord card = *FlashCardRecord::load(id);
        const QString path = MediaStore::textFilePath(card.libraryid, 0, card.guid);
        QVERIFY(MediaStore::makeSetFolders(card.libraryid));
        QVERIFY(MediaStore::writeTextFile(path, rtfOf(QStringLiteral("large"))));
        QVERIFY(QFile(path).resize(200'000'000)); // its size alone says it is past the bound
        Database::exec(QStringLiteral("UPDATE flashcard SET qnrtext=? WHERE id=?"),
                       {QString::fromLatin1(MediaStore::FileMarker), id});

        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        QCOMPARE(view.RTB->Text(), SideText::tooLargeText());
        view.setLocked(false);
        QVERIFY(view.Locked());
        QTest::keyClick(view.RTB, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(view.Locked());
        view.CmdSave_Click();
        QCOMPARE(QFileInfo(path).size(), qint64(200'000'000));
        QCOMPARE(cardValue(id, QStringLiteral("qnrtext")).toString(),
                 QString::fromLatin1(MediaStore::FileMarker));

        // The next side the view shows is edited as ever.
        const int other = storeCard(QStringLiteral("other"), rtfOf(QStringLiteral("small")));
        loadSide(view, other, 0);
        view.setLocked(false);
        QVERIFY(!view.Locked());
    }

    // A side edited past its bound (a picture put in that fitted, then words made larger round
    // it) is refused at the save and said: the edits stay in the box, in edit mode, and the stored
    // side is as it was, never cut by the store behind what the box goes on showing.
    void overBoundEditRefusedAtSave()
    {
        const int id = storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("saved")));
        const QString before = storedSide(id, 0);
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        view.setLocked(false);
        QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
        bytes.append(QByteArray(int(SideText::MaxChars / 2), 'p'));
        QTextCursor c = view.RTB->textCursor();
        c.insertImage(TextPicture::add(view.RTB->document(), bytes, QSizeF(10, 10)));
        QVERIFY(view.RTB->TextRTF().size() > SideText::MaxChars);
        Prompt::queueAnswers({1});
        view.CmdSave_Click();
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY2(Prompt::asked().at(0).text.contains(
                     GetLangText(QStringLiteral("sidetextnosave")).section(QLatin1Char('%'), 0, 0)),
                 qPrintable(Prompt::asked().at(0).text));
        QVERIFY(!view.Locked());
        QVERIFY(view.RTB->TextRTF().size() > SideText::MaxChars);
        QCOMPARE(storedSide(id, 0), before);
    }

    // Leaving edit mode without saving returns to the saved text.
    void closeDropsEdits()
    {
        const int id = storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("saved")));
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        view.setLocked(false);
        view.RTB->setSelStart(5);
        typeText(view.RTB, QStringLiteral(" more"));
        QCOMPARE(view.RTB->Text(), QStringLiteral("saved more"));
        QCOMPARE(view.text(), QStringLiteral("saved more"));
        view.textEditor()->PicFont->CmdCloseFont->click();
        QVERIFY(view.Locked());
        QCOMPARE(view.RTB->Text(), QStringLiteral("saved"));
        QVERIFY(view.textEditor()->PicFont->isHidden());
        QCOMPARE(view.RTB->BackColor(), FlashCard::ReadBackColor);
        QCOMPARE(host.callsOf(QStringLiteral("SetFocus2")).size(), 1);
        QCOMPARE(storedSide(id, 0), rtfOf(QStringLiteral("saved")));
    }

    // Read mode marks other cards' titles; the marks never reach the saved text.
    void cardLinks_data()
    {
        QTest::addColumn<bool>("starWords");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("off") << false << "Apple pie"
                             << "Apple pie";
        QTest::newRow("another card's title; not the own") << true << "Apple pie"
                                                           << "`Apple* pie";
        QTest::newRow("every occurrence") << true << "apple, Apple and APPLE"
                                          << "`apple*, `Apple* and `APPLE*";
        QTest::newRow("past the first 500 characters") << true << "Apple " + QString(600, 'z') + " apple"
                                                       << "`Apple* " + QString(600, 'z') + " `apple*";
    }

    void cardLinks()
    {
        QFETCH(bool, starWords);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        appState().SetStarWords(starWords);
        storeCard(QStringLiteral("Apple"), rtfOf(QStringLiteral("fruit")));
        const int id =
            storeCard(QStringLiteral("Pie"), rtfOf(QStringLiteral("{\\i ") + text + QLatin1Char('}')));
        FlashCard view;
        loadSide(view, id, 0);
        QCOMPARE(view.RTB->Text(), shown);
        if (starWords) {
            // The mark before a title is a size-6 backquote; italics go in read mode.
            view.RTB->setSelStart(0);
            view.RTB->setSelLength(1);
            QCOMPARE(view.RTB->SelFontSize(), std::optional<double>(6));
            view.RTB->setSelStart(int(shown.size()) - 1);
            view.RTB->setSelLength(1);
            QCOMPARE(view.RTB->SelItalic(), std::optional<bool>(false));
        } else {
            view.RTB->setSelStart(0);
            view.RTB->setSelLength(3);
            QCOMPARE(view.RTB->SelItalic(), std::optional<bool>(true));
        }
        QCOMPARE(view.text(), text);
        QVERIFY(!view.RTFText().contains(QLatin1Char('`')));
        view.setLocked(false); // edit mode shows the text unmarked
        QCOMPARE(view.RTB->Text(), text);
    }

    // Choose-answer mode underlines the last occurrence of each answer.
    void answersUnderlined()
    {
        const int id = storeCard(QStringLiteral("q"), rtfOf(QStringLiteral("cat or dog? (1) cat (2) dog")),
                                 QString(), 3);
        QString detail = AddDetailAnswer(QString(), QStringLiteral("(1) cat"));
        detail = AddDetailAnswer(detail, QStringLiteral("dog"));
        Database::exec(QStringLiteral("UPDATE flashcard SET detail=? WHERE id=?"), {detail, id});
        FlashCard view;
        loadSide(view, id, 0);
        const QString t = view.RTB->Text();
        auto underlined = [&](int from, int length) {
            view.RTB->setSelStart(from);
            view.RTB->setSelLength(length);
            return view.RTB->SelUnderline();
        };
        QCOMPARE(underlined(int(t.indexOf("(1) cat")), 7), std::optional<bool>(true));
        QCOMPARE(underlined(int(t.lastIndexOf("dog")), 3), std::optional<bool>(true));
        QCOMPARE(underlined(int(t.indexOf("dog")), 3), std::optional<bool>(false));
        QCOMPARE(underlined(0, 3), std::optional<bool>(false));
        QVERIFY(!view.RTFText().contains(QLatin1String("\\ul")));
    }

    void setEdit_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QStringList>("ribbon");
        QTest::newRow("colour") << "Font Color"
                                << "255"
                                << "colour 255" << QStringList();
        QTest::newRow("bold") << "Font Bold"
                              << ""
                              << "bold" << QStringList{"EditButton Font Bold||1"};
        QTest::newRow("right") << "Right Align"
                               << ""
                               << "alignment 1"
                               << QStringList{"EditButton Right Align||1", "EditButton Left Align||0",
                                              "EditButton Center Align||0"};
        QTest::newRow("size") << "Font Size"
                              << "20"
                              << "size 20" << QStringList{"EditButton Font Size|20|-1"};
        QTest::newRow("refused size") << "Font Size"
                                      << "big"
                                      << "size 12" << QStringList{"EditButton Font Size|12|-1"};
        QTest::newRow("right to left") << "Font RTL"
                                       << ""
                                       << "rtl" << QStringList();
        QTest::newRow("unknown name") << "Font Nothing"
                                      << "7"
                                      << "unchanged" << QStringList();
    }

    void setEdit()
    {
        QFETCH(QString, command);
        QFETCH(QString, value);
        QFETCH(QString, check);
        QFETCH(QStringList, ribbon);
        const int id = storeCard(QStringLiteral("card"), QStringLiteral("{\\rtf1\\ansi\\fs24 word}"));
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);

        // In read mode it only says so.
        Prompt::queueAnswers({1});
        view.SetEdit(command, value);
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().at(0).text, GetLangText(QStringLiteral("%224%")));

        view.setLocked(false);
        const QString before = view.RTB->TextRTF();
        host.calls.clear();
        view.SelectText();
        view.SetEdit(command, value);
        view.SelectText();
        if (check == QLatin1String("colour 255"))
            QCOMPARE(view.RTB->SelColor(), std::optional<int>(255));
        else if (check == QLatin1String("bold"))
            QCOMPARE(view.RTB->SelBold(), std::optional<bool>(true));
        else if (check.startsWith(QLatin1String("alignment")))
            QCOMPARE(view.RTB->SelAlignment(), std::optional<int>(1));
        else if (check.startsWith(QLatin1String("size")))
            QCOMPARE(view.RTB->SelFontSize(), std::optional<double>(check.mid(5).toDouble()));
        else if (check == QLatin1String("rtl"))
            QCOMPARE(view.RTB->selRightToLeft(), std::optional<bool>(true));
        else
            QCOMPARE(view.RTB->TextRTF(), before);
        QCOMPARE(host.callsOf(QStringLiteral("EditButton")), ribbon);
    }

    // The highlight toggle: black counts as no highlight.
    void highlight_data()
    {
        QTest::addColumn<int>("backColor");
        QTest::addColumn<int>("after");
        QTest::newRow("none gets the colour") << -1 << 0x00FFFF;
        QTest::newRow("black gets the colour") << 0 << 0x00FFFF;
        QTest::newRow("a colour goes") << 0x0000FF << -1;
    }

    void highlight()
    {
        QFETCH(int, backColor);
        QFETCH(int, after);
        appState().SetHighlightColor(0x00FFFF);
        FlashCard view;
        view.setRTFText(QStringLiteral("marked text"));
        view.setLocked(false);
        view.SelectText();
        view.RTB->setSelBackColor(backColor);
        QTest::keyClick(view.RTB, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
        view.SelectText();
        QCOMPARE(view.RTB->SelBackColor(), after);
    }

    // Keys in read mode go to the host; Ctrl+E edits a side of the open set.
    void readModeKeys()
    {
        const int id = storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("text")));
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        QTest::keyClick(view.RTB, Qt::Key_5);
        QTest::keyClick(view.RTB, Qt::Key_5, Qt::KeypadModifier);
        QVERIFY(host.callsOf(QStringLiteral("ClickAnswer2")).isEmpty()); // digits never reach the host
        QTest::keyClick(view.RTB, Qt::Key_A, Qt::ShiftModifier);         // the Shift key itself comes first
        QTest::keyClick(view.RTB, Qt::Key_Tab);
        QCOMPARE(host.callsOf(QStringLiteral("ClickAnswer2")),
                 (QStringList{"ClickAnswer2 16 1", "ClickAnswer2 65 1", "ClickAnswer2 9 0"}));
        host.calls.clear();
        QTest::keyClick(view.RTB, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!view.Locked());
        QCOMPARE(host.callsOf(QStringLiteral("ClickAnswer2")),
                 (QStringList{"ClickAnswer2 17 2", "ClickAnswer2 69 2"}));

        // A card of another set, and a generated test, stay in read mode.
        FlashCard other(&host);
        loadSide(other, id, 0);
        other.setLibraryID(appState().LibraryId() + 1);
        QTest::keyClick(other.RTB, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(other.Locked());
        other.setLibraryID(appState().LibraryId());
        other.setId(-1);
        QTest::keyClick(other.RTB, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(other.Locked());
    }

    // Keys in edit mode: styles, alignment, Esc; the host hears only what reaches read mode.
    void editModeKeys()
    {
        const int id = storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("some text")));
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        view.setLocked(false);
        view.SelectText();
        QTest::keyClick(view.RTB, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(view.RTB->SelBold(), std::optional<bool>(true)); // toggled once, not twice
        QTest::keyClick(view.RTB, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view.RTB->SelBold(), std::optional<bool>(false));
        QTest::keyClick(view.RTB, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!view.Locked()); // Ctrl+E centres in edit mode
        QCOMPARE(view.RTB->SelAlignment(), std::optional<int>(2));
        QTest::keyClick(view.RTB, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!view.Locked()); // Ctrl+Shift+S does not save
        QVERIFY(host.callsOf(QStringLiteral("ClickAnswer2")).isEmpty());

        QTest::keyClick(view.RTB, Qt::Key_Escape);
        QVERIFY(view.Locked());
        QCOMPARE(host.callsOf(QStringLiteral("ClickAnswer2")), QStringList{"ClickAnswer2 27 0"});
        view.RTB->setSelStart(0);
        view.RTB->setSelLength(4);
        QCOMPARE(view.RTB->SelBold(), std::optional<bool>(false)); // the edits are gone
        QCOMPARE(view.RTB->SelAlignment(), std::optional<int>(0));
    }

    // Ctrl+] and Ctrl+[ step each run's size by 2 points; nothing goes below 1 point.
    void fontSizeSteps_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<bool>("larger");
        QTest::addColumn<QList<double>>("sizes");
        QTest::newRow("10 and 14 larger")
            << "{\\rtf1\\ansi\\fs20 ten \\fs28 fourteen}" << true << QList<double>{12, 16};
        QTest::newRow("10 and 14 smaller")
            << "{\\rtf1\\ansi\\fs20 ten \\fs28 fourteen}" << false << QList<double>{8, 12};
        QTest::newRow("3 gives 1, 2 stays")
            << "{\\rtf1\\ansi\\fs6 ten \\fs4 fourteen}" << false << QList<double>{1, 2};
    }

    void fontSizeSteps()
    {
        QFETCH(QString, rtf);
        QFETCH(bool, larger);
        QFETCH(QList<double>, sizes);
        FlashCard view;
        view.setRTFText(rtf);
        view.setLocked(false);
        view.SelectText();
        QTest::keyClick(view.RTB, larger ? Qt::Key_BracketRight : Qt::Key_BracketLeft, Qt::ControlModifier);
        const QString t = view.RTB->Text();
        view.RTB->setSelStart(0);
        view.RTB->setSelLength(3);
        QCOMPARE(view.RTB->SelFontSize(), std::optional<double>(sizes.at(0)));
        view.RTB->setSelStart(int(t.indexOf("fourteen")));
        view.RTB->setSelLength(8);
        QCOMPARE(view.RTB->SelFontSize(), std::optional<double>(sizes.at(1)));
        QCOMPARE(view.RTB->SelStart(), int(t.indexOf("fourteen"))); // the selection stays
    }

    // Saving: up to 3000 characters in the column, longer in the side's text file with "File" in
    // the column; the two never disagree, and an old text file goes when the text gets short.
    void save_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("startLength");
        QTest::addColumn<int>("savedLength");
        QTest::newRow("short side A") << 0 << 0 << 200;
        QTest::newRow("long side A") << 0 << 0 << 3500;
        QTest::newRow("long side B becomes short") << 1 << 3500 << 300;
        QTest::newRow("exactly 3000") << 1 << 3500 << 3000;
        QTest::newRow("3001") << 0 << 0 << 3001;
    }

    void save()
    {
        QFETCH(int, side);
        QFETCH(int, startLength);
        QFETCH(int, savedLength);
        const QString start = rtfOf(QString(startLength, 's'));
        const int id = storeCard(QStringLiteral("card"), side == 0 ? start : rtfOf(QStringLiteral("a")),
                                 side == 1 ? start : rtfOf(QStringLiteral("b")));
        QCOMPARE(QFile::exists(textFile(id, side)), startLength > 3000);
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, side);
        view.setLocked(false);
        // A plain text whose RTF has exactly the wanted length.
        view.RTB->setText(QString(savedLength, 'x'));
        const int overhead = int(view.RTB->TextRTF().size()) - savedLength;
        view.RTB->setText(QString(savedLength - overhead, 'x'));
        const QString rtf = view.RTB->TextRTF();
        QCOMPARE(rtf.size(), savedLength);
        if (side == 0)
            Prompt::queueAnswers({QString()}); // the title question, left empty
        view.textEditor()->PicFont->CmdSave->click();
        QVERIFY(view.Locked());
        QCOMPARE(cardValue(id, side == 0 ? "qnrtext" : "ansrtext").toString() == QLatin1String("File"),
                 savedLength > 3000);
        QCOMPARE(QFile::exists(textFile(id, side)), savedLength > 3000);
        QCOMPARE(storedSide(id, side), rtf);
        QCOMPARE(view.textEditor()->savedRichText(), rtf);
        QVERIFY(cardValue(id, QStringLiteral("lastedit")).toDouble() > 0);
        QCOMPARE(host.callsOf(QStringLiteral("SetFocus2")).size(), 1);
        // The side's text survives a new load.
        FlashCard again;
        loadSide(again, id, side);
        QCOMPARE(again.text(), view.text());
    }

    // After saving side A the user is asked for a title, proposed from the first line.
    void titleQuestion_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("proposed"); // empty: not asked
        QTest::addColumn<QString>("title");
        QTest::newRow("first line proposed") << 0 << "ab\r\nmore"
                                             << "ab"
                                             << "ab"
                                             << "ab";
        QTest::newRow("answer stored") << 0 << "word"
                                       << "It's new"
                                       << "word"
                                       << "It's new";
        QTest::newRow("one-character answer keeps it") << 0 << "word"
                                                       << "z"
                                                       << "word"
                                                       << "old";
        QTest::newRow("one-character line asks nothing") << 0 << "a"
                                                         << ""
                                                         << ""
                                                         << "old";
        QTest::newRow("lost characters ask nothing") << 0 << "a??b"
                                                     << ""
                                                     << ""
                                                     << "old";
        QTest::newRow("side B never asks") << 1 << "word"
                                           << ""
                                           << ""
                                           << "old";
        // A picture in the line is no letter of the title proposed, which is taken as it is.
        const QString picture = QStringLiteral("{\\pict\\pngblip\\picw4\\pich4 %1}")
                                    .arg(QString::fromLatin1(pngOf(QSize(4, 4)).toHex()));
        QTest::newRow("a picture among the words")
            << 0 << QStringLiteral("{\\rtf1 screenshot %1 edited2}").arg(picture) << "screenshot  edited2"
            << "screenshot  edited2"
            << "screenshot  edited2";
    }

    void titleQuestion()
    {
        QFETCH(int, side);
        QFETCH(QString, text);
        QFETCH(QString, answer);
        QFETCH(QString, proposed);
        QFETCH(QString, title);
        const int id =
            storeCard(QStringLiteral("old"), rtfOf(QStringLiteral("a")), rtfOf(QStringLiteral("b")));
        FlashCard view;
        loadSide(view, id, side);
        view.setLocked(false);
        view.RTB->setTextRTF(text);
        if (!proposed.isEmpty())
            Prompt::queueAnswers({answer});
        view.CmdSave_Click();
        QCOMPARE(Prompt::asked().size(), proposed.isEmpty() ? 0 : 1);
        if (!proposed.isEmpty()) {
            const Prompt::Question q = Prompt::asked().at(0);
            QCOMPARE(q.kind, Prompt::InputBox);
            QCOMPARE(q.extra.toString(), proposed);
            QVERIFY(q.text.endsWith(QLatin1String("old")));
        }
        QCOMPARE(cardValue(id, QStringLiteral("title")).toString(), title);
        if (title != QLatin1String("old"))
            QCOMPARE(view.LblTitle->text(), isolateDirection(title)); // shown whole
    }

    // Change Title proposes the stored title; the label shows the new one cut to 13 characters.
    void changeTitle()
    {
        const int id = storeCard(QStringLiteral("short"), rtfOf(QStringLiteral("a")));
        FlashCard view;
        loadSide(view, id, 0);
        Prompt::queueAnswers({QStringLiteral("a much longer title")});
        QTest::mouseDClick(view.LblTitle, Qt::LeftButton);
        QCOMPARE(Prompt::asked().at(0).extra.toString(), QStringLiteral("short"));
        QCOMPARE(cardValue(id, QStringLiteral("title")).toString(), QStringLiteral("a much longer title"));
        QCOMPARE(view.LblTitle->text(), isolateDirection(QStringLiteral("a much longer...")));
        QVERIFY(cardValue(id, QStringLiteral("lastedit")).toDouble() > 0);
        // A card without a row asks nothing.
        view.setId(0);
        Prompt::clear();
        view.MnuChangeTitle_Click();
        QVERIFY(Prompt::asked().isEmpty());
    }

    // A save that cannot write keeps everything: the row as it was, and the edits in the box.
    void saveFailureLosesNothing()
    {
        const QString old = rtfOf(QStringLiteral("old text"));
        const int id = storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("a")), old);
        FlashCard view;
        loadSide(view, id, 1);
        view.setLocked(false);
        view.RTB->setText(QString(4000, 'n'));
        // The set's text folder cannot be made: a file stands in its place.
        const QString folder = MediaStore::folderPath(appState().LibraryId(), MediaStore::Text);
        MediaStore::makeSetFolders(appState().LibraryId());
        QDir(folder).removeRecursively();
        QFile blocker(folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto restore = qScopeGuard([&] {
            blocker.remove();
            QDir().mkpath(folder);
        });
        Prompt::queueAnswers({1});
        view.CmdSave_Click();
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().at(0).text, GetLangText(QStringLiteral("cardsavefailed")));
        QVERIFY(!view.Locked());
        QCOMPARE(view.RTB->Text(), QString(4000, 'n'));
        QCOMPARE(storedSide(id, 1), old);
    }

    // A long side saved onto a full disk: the message says the disk is full and names the side's
    // text file, which stays as it was, and the edits stay in the box.
    void saveOnFullDisk()
    {
        SKIP_WITHOUT_SMALL_DISK();
        MediaStore::makeSetFolders(appState().LibraryId());
        const QString folder = MediaStore::folderPath(appState().LibraryId(), MediaStore::Text);
        SmallDisk::Mount disk(folder, 1 << 20);
        QVERIFY(disk.isMounted());
        const int id =
            storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("a")), rtfOf(QString(5000, 'o')));
        const QString file =
            MediaStore::textFilePath(appState().LibraryId(), 1, cardValue(id, "guid").toString());
        const QMap<QString, QByteArray> before = SmallDisk::tree(folder);
        QCOMPARE(before.keys(), QStringList{QFileInfo(file).fileName()});
        FlashCard view;
        loadSide(view, id, 1);
        view.setLocked(false);
        view.RTB->setText(QString(4000, 'n'));
        QVERIFY(disk.leaveRoom(0));
        Prompt::queueAnswers({1});
        view.CmdSave_Click();
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().at(0).text,
                 GetLangText(QStringLiteral("cardsavefailed")) + '\n' + WriteFailureText(file, ENOSPC));
        QCOMPARE(SmallDisk::tree(folder), before);
        QVERIFY(!view.Locked());
        QCOMPARE(view.RTB->Text(), QString(4000, 'n'));
    }

    // A picture in the side's text, stored larger than it is shown, is painted from one copy at
    // the size shown: in read mode, and in edit mode while text is typed beside it and the view is
    // resized. The side is saved with the picture as it was stored.
    void textPictureShownFromOneCopy()
    {
        const QByteArray png = pngOf(QSize(800, 600));
        const int id = storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("word")),
                                 pictureRtf(png, QSize(800, 600), QSize(200, 150)));
        SizedView sized;
        FlashCard &view = sized.view;
        RecordingHost &host = sized.host;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        loadSide(view, id, 1);
        QVERIFY(view.Locked());
        const QList<PaintedPicture> read = paintedPictures(*view.RTB->viewport());
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.at(0).pixels, QSize(200, 150));
        QCOMPARE(read.at(0).place.size(), QSizeF(200, 150));

        view.setLocked(false);
        QVERIFY(!view.Locked());
        const QList<PaintedPicture> edit = paintedPictures(*view.RTB->viewport());
        QCOMPARE(edit.size(), 1);
        QCOMPARE(edit.at(0).pixels, QSize(200, 150));
        view.RTB->moveCursor(QTextCursor::End);
        typeText(view.RTB, QStringLiteral("xy"));
        view.resize(450, 380);
        QApplication::processEvents();
        const QList<PaintedPicture> typed = paintedPictures(*view.RTB->viewport());
        QCOMPARE(typed.size(), 1);
        QCOMPARE(typed.at(0).key, edit.at(0).key);

        QTest::keyClick(view.RTB, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(view.Locked());
        QCOMPARE(view.text(), QStringLiteral("a bxy")); // the picture is no letter
        const QString stored = storedSide(id, 1);
        QVERIFY(carriesPicture(stored, png));
        QVERIFY(stored.contains(QLatin1String("\\picw800\\pich600")));
    }

    // A large picture in a side's text is decoded aside from the moment the side is loaded, while
    // it is covered and its window not shown yet: when the side shows, the picture is there.
    void textPictureDecodedAhead()
    {
        CopyGate gate;
        const int id = storePictureCard(QSize(200, 150), QColor(200, 100, 0));
        SizedView sized;
        FlashCard &view = sized.view;
        RecordingHost &host = sized.host;
        loadSide(view, id, 1, false);
        QVERIFY(gate.entered());
        gate.open();
        const QString name = firstPictureName(view.RTB->document());
        QTRY_VERIFY(!TextPicture::copy(view.RTB->document(), name).isNull());

        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        view.setShow(-1);
        const QList<PaintedPicture> shown = paintedPictures(*view.RTB->viewport());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).pixels, QSize(200, 150));
        QCOMPARE(gate.passes(), 0);
    }

    // A picture wider than the side's text is copied at the width it is shown at, whether the
    // side was filled before its window showed (the study view fills the next card so) or after.
    void textPictureCopiedAtItsShownSize_data()
    {
        QTest::addColumn<bool>("shownFirst");
        QTest::newRow("filled before the window shows") << false;
        QTest::newRow("filled while it shows") << true;
    }

    void textPictureCopiedAtItsShownSize()
    {
        QFETCH(bool, shownFirst);
        const int id = storePictureCard(QSize(2400, 1800), QColor(0, 120, 200));
        SizedView sized;
        FlashCard &view = sized.view;
        RecordingHost &host = sized.host;
        if (shownFirst) {
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
        }
        loadSide(view, id, 1, false);
        if (!shownFirst) {
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
        }
        view.setShow(-1);
        const QString name = firstPictureName(view.RTB->document());
        QVERIFY(!name.isEmpty());
        QTRY_VERIFY(!TextPicture::copy(view.RTB->document(), name).isNull());
        const QList<PaintedPicture> shown = paintedPictures(*view.RTB->viewport());
        QCOMPARE(shown.size(), 1);
        const double width = shown.at(0).place.width();
        QVERIFY2(width < 600, qPrintable(QString::number(width)));
        const QImage copy = TextPicture::copy(view.RTB->document(), name);
        QVERIFY2(copy.width() <= std::ceil(width * view.RTB->devicePixelRatioF()) + 1,
                 qPrintable(QStringLiteral("%1 for %2").arg(copy.width()).arg(width)));
    }

    // A short view (as the study view's) shows words before a wide photo as the print does: in
    // a line of their own height, the photo's top in sight below them, painted. Edit mode and
    // the saved text know nothing of the line break that lays it out.
    void wordsBeforeAWidePhoto()
    {
        const QByteArray png = flatPicture(QSize(4000, 3000), QColor(30, 90, 160));
        const QString photo = QStringLiteral("{\\rtf1 big photo {\\pict\\pngblip\\picw4000\\pich3000 %1}}")
                                  .arg(QString::fromLatin1(png.toHex()));
        const int id = storeCard(QStringLiteral("card"), photo, rtfOf(QStringLiteral("b")));
        SizedView sized(QSize(600, 210));
        FlashCard &view = sized.view;
        RecordingHost &host = sized.host;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        loadSide(view, id, 0);
        view.setShow(-1);
        QTRY_COMPARE(view.RTB->document()->firstBlock().layout()->lineCount(), 2);
        const QTextLayout *layout = view.RTB->document()->firstBlock().layout();
        QVERIFY2(layout->lineAt(0).height() < 3 * view.RTB->fontMetrics().height(),
                 qPrintable(QString::number(layout->lineAt(0).height())));
        QVERIFY(layout->lineAt(1).y() < view.RTB->viewport()->height());
        QCOMPARE(view.RTB->verticalScrollBar()->value(), 0); // the words in sight, the photo below
        QTRY_COMPARE(paintedPictures(*view.RTB->viewport()).size(), 1);

        view.setLocked(false);
        QVERIFY(!view.RTB->document()->toRawText().contains(QChar::LineSeparator));
        Prompt::queueAnswers({QString()}); // the title question, left empty
        QTest::keyClick(view.RTB, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(view.Locked());
        const QString stored = storedSide(id, 0);
        QVERIFY(!stored.contains(QLatin1String("\\line")));
        QCOMPARE(view.text(), QStringLiteral("big photo "));
    }

    // A side in both directions: a Persian paragraph typed and turned right to left with the
    // direction button, an English one left as it is; both kept by the save and shown so again.
    void bothDirections()
    {
        const int id = storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("word")), rtfOf(QString()));
        FlashCard view;
        loadSide(view, id, 1);
        view.setLocked(false);
        view.SelectText();
        typeText(view.RTB, QStringLiteral("hello world"));
        pressKey(view.RTB, Qt::Key_Return, {}, QStringLiteral("\r"));
        typeText(view.RTB, QStringLiteral("سلام دنیا"));
        // The press gives every paragraph the direction of its first letter; the click then sets
        // right to left on the paragraph that step ended in, the last.
        QTest::mouseClick(view.textEditor()->PicFont->CmdRightDir, Qt::LeftButton);
        QTest::keyClick(view.RTB, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(view.Locked());
        const QString stored = storedSide(id, 1);
        QVERIFY2(stored.contains(QLatin1String("\\rtlpar")), qPrintable(stored));
        FlashCard again;
        loadSide(again, id, 1);
        QCOMPARE(again.text(), QStringLiteral("hello world\r\nسلام دنیا"));
        const QTextBlock first = again.RTB->document()->firstBlock();
        QCOMPARE(first.blockFormat().layoutDirection(), Qt::LeftToRight);
        QCOMPARE(first.next().blockFormat().layoutDirection(), Qt::RightToLeft);
    }

    // The options menu: tag names in its caption, side-A items hidden on side B, Edit.
    void optionsMenu()
    {
        const int set = m_set;
        const int id =
            storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("a")), rtfOf(QStringLiteral("b")), 3);
        Database::exec(
            QStringLiteral("INSERT INTO label(id,libraryid,labelname) VALUES(1,?,'verbs'),(2,?,'easy')"),
            {set, set});
        Database::exec(
            QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(1,?,?)"),
            {id, set});
        RecordingHost host;
        FlashCard a(&host), b(&host);
        loadSide(a, id, 0);
        loadSide(b, id, 1);
        a.prepareOptionsMenu();
        QCOMPARE(a.MnuLabel->text(),
                 GetLangText("%181%") + GetLangText("%11%") + "verbs" + GetLangText("%12%"));
        QVERIFY(a.SideBMnu->isChecked() && a.ChooseAnswerMnu->isChecked() && a.ClearAnswersMnu->isVisible());
        b.prepareOptionsMenu();
        QVERIFY(!b.SideBMnu->isVisible() && !b.ChangeTitleMnu->isVisible() && !b.ChangeTestMnu->isVisible());
        QVERIFY(b.ClearCorrectMnu->isVisible() && b.DeleteMnu->isVisible());

        // A new card's tags come from the host.
        FlashCard fresh(&host);
        fresh.setId(0);
        host.labelIds = QStringLiteral(",2,1");
        fresh.prepareOptionsMenu();
        QVERIFY(fresh.MnuLabel->text().contains(QLatin1String("verbs")));
        QVERIFY(fresh.MnuLabel->text().contains(QLatin1String("easy")));

        // Its Edit item enters edit mode; on a card of another set the menu does not open.
        Prompt::queueAnswers({QStringLiteral("EditRTFMnu")});
        a.CmdEdit->click();
        QVERIFY(!a.Locked());
        QCOMPARE(Prompt::asked().at(0).text, QStringLiteral("RTFMnu"));
        Prompt::clear();
        b.setLibraryID(set + 1);
        b.CmdEdit->click();
        QVERIFY(Prompt::asked().isEmpty());
    }

    // The right-click menus: Edit in read mode (after 100 ms), the edit commands in edit mode.
    void rightClickMenus()
    {
        const int id = storeCard(QStringLiteral("card"), rtfOf(QStringLiteral("text")));
        FlashCard view;
        loadSide(view, id, 0);
        Prompt::queueAnswers({QStringLiteral("MnuRTBEdit")});
        QTest::mouseClick(view.RTB->viewport(), Qt::RightButton);
        QVERIFY(view.Locked());
        QTRY_VERIFY(!view.Locked());

        // Paste: a clipboard text that lost characters goes in as its Unicode text.
        view.RTB->setSelStart(0);
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("x?? "));
        mime->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1\\ansi rich }"));
        QGuiApplication::clipboard()->setMimeData(mime);
        Prompt::queueAnswers({QStringLiteral("MnuRtbPaste")});
        QTest::mouseClick(view.RTB->viewport(), Qt::RightButton);
        QCOMPARE(view.RTB->Text(), QStringLiteral("x?? text"));
        QVERIFY(!view.textEditor()->MnuRtbCopy->isEnabled()); // nothing was selected
        QGuiApplication::clipboard()->setText(QStringLiteral("plain "));
        Prompt::queueAnswers({QStringLiteral("MnuRtbPaste")});
        QTest::mouseClick(view.RTB->viewport(), Qt::RightButton);
        QVERIFY(view.RTB->Text().contains(QLatin1String("plain ")));
    }

    // The formula button puts the stored formula template at the caret.
    void formula()
    {
        appState().eqrtf = QStringLiteral("{\\rtf1\\ansi\\qc\\i a + b\\par}");
        FlashCard view;
        view.setRTFText(QStringLiteral("x"));
        view.setLocked(false);
        view.RTB->setSelStart(1);
        view.textEditor()->PicFont->CmdFormulla->click();
        QVERIFY(view.RTB->Text().contains(QLatin1String("a + b")));
    }

    // The Ctrl shortcuts of edit mode, each once; the key is used up and types nothing.
    void editShortcuts_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("check");
        const QString centred = QStringLiteral("{\\rtf1\\ansi\\qc word}");
        const QString plain = QStringLiteral("{\\rtf1\\ansi word}");
        QTest::newRow("L aligns left") << centred << int(Qt::Key_L) << "alignment 0";
        QTest::newRow("R aligns right") << centred << int(Qt::Key_R) << "alignment 1";
        QTest::newRow("E centres") << plain << int(Qt::Key_E) << "alignment 2";
        QTest::newRow("I italic, once") << plain << int(Qt::Key_I) << "italic";
        QTest::newRow("U underline, once") << plain << int(Qt::Key_U) << "underline";
        QTest::newRow("O swatch colour") << plain << int(Qt::Key_O) << "colour";
        QTest::newRow("F formula") << plain << int(Qt::Key_F) << "formula";
    }

    void editShortcuts()
    {
        QFETCH(QString, rtf);
        QFETCH(int, key);
        QFETCH(QString, check);
        appState().eqrtf = QStringLiteral("{\\rtf1\\ansi x = y}");
        appState().LastColor = 0x0000FF; // red
        FlashCard view;
        view.setRTFText(rtf);
        view.setLocked(false);
        view.SelectText();
        QTest::keyClick(view.RTB, Qt::Key(key), Qt::ControlModifier);
        QVERIFY(!view.Locked());
        if (check == QLatin1String("formula")) {
            QCOMPARE(view.RTB->Text(), QStringLiteral("x = y"));
            return;
        }
        QCOMPARE(view.RTB->Text(), QStringLiteral("word"));
        view.SelectText();
        if (check.startsWith(QLatin1String("alignment")))
            QCOMPARE(view.RTB->SelAlignment(), std::optional<int>(check.mid(10).toInt()));
        else if (check == QLatin1String("italic"))
            QCOMPARE(view.RTB->SelItalic(), std::optional<bool>(true));
        else if (check == QLatin1String("underline"))
            QCOMPARE(view.RTB->SelUnderline(), std::optional<bool>(true));
        else
            QCOMPARE(view.RTB->SelColor(), std::optional<int>(0x0000FF));
    }

    // The format bar shows the selection's format; a mixed style shows "off".
    void formatBarMirror_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("styles"); // left, centre, right, bold, italic, underline
        QTest::addColumn<QString>("size");
        // "bold plain" centred, then "slanted" right-aligned in italics.
        QTest::newRow("bold word") << 0 << 4 << QList<int>{9, 2, 9, 2, 9, 9} << "14";
        QTest::newRow("mixed bold") << 0 << 10 << QList<int>{9, 2, 9, 9, 9, 9} << "14";
        QTest::newRow("italic paragraph") << 12 << 7 << QList<int>{9, 9, 2, 9, 2, 9} << "10";
        QTest::newRow("mixed alignment") << 2 << 14 << QList<int>{9, 9, 9, 9, 9, 9} << "";
    }

    void formatBarMirror()
    {
        QFETCH(int, from);
        QFETCH(int, length);
        QFETCH(QList<int>, styles);
        QFETCH(QString, size);
        FlashCard view;
        view.setRTFText(QStringLiteral(
            "{\\rtf1\\ansi\\qc\\fs28 {\\b bold} plain\\par\\pard\\qr\\fs20 {\\i slanted}\\par}"));
        view.setLocked(false);
        view.textEditor()->PicFont->CmbFontSize->setCurrentIndex(-1);
        view.RTB->setSelStart(from);
        view.RTB->setSelLength(length);
        view.textEditor()->CheckRTB();
        QCOMPARE((QList<int>{view.textEditor()->PicFont->CmdFontLeft->Style(),
                             view.textEditor()->PicFont->CmdFontCenter->Style(),
                             view.textEditor()->PicFont->CmdFontRight->Style(),
                             view.textEditor()->PicFont->CmdFontBold->Style(),
                             view.textEditor()->PicFont->CmdFontItalic->Style(),
                             view.textEditor()->PicFont->CmdFontUnderline->Style()}),
                 styles);
        QCOMPARE(view.textEditor()->PicFont->CmbFontSize->currentText(), size);
        // A style button sets its style when it shows "off", and mirrors the result.
        view.RTB->setSelStart(from);
        view.RTB->setSelLength(length);
        view.textEditor()->PicFont->CmdFontUnderline->click();
        QCOMPARE(view.textEditor()->PicFont->CmdFontUnderline->Style(), int(CardButton::OnStyle));
        QCOMPARE(view.RTB->SelUnderline(), std::optional<bool>(true));
    }

    // The colour drop-downs: a text colour becomes the swatch, the selection's colour and the
    // stored last colour; a highlight colour becomes the setting and toggles the highlight, so
    // text already highlighted loses it. Cancel changes nothing.
    void colourChoosers()
    {
        appState().SetLastColor(0);
        appState().SetHighlightColor(0x00FFFF);
        FlashCard view;
        view.setRTFText(QStringLiteral("coloured text"));
        view.setLocked(false);
        view.SelectText();
        Prompt::queueAnswers({QVariant::fromValue(QColor())});
        view.textEditor()->PicFont->CmdCooseColor->click();
        QCOMPARE(view.textEditor()->swatchColor(), QColor(Qt::black));
        QCOMPARE(appState().LastColor, 0);

        Prompt::queueAnswers({QVariant::fromValue(QColor(0, 0, 255))});
        view.textEditor()->PicFont->CmdCooseColor->click();
        QCOMPARE(view.textEditor()->swatchColor(), QColor(0, 0, 255));
        QCOMPARE(appState().LastColor, 0xFF0000); // blue, in the high byte
        QCOMPARE(Database::scalar(QStringLiteral("SELECT parametervalue FROM settings WHERE userid=? AND "
                                                 "parametername='lastcolor'"),
                                  {appState().UserId()})
                     .toLongLong(),
                 0xFF0000);
        view.SelectText();
        QCOMPARE(view.RTB->SelColor(), std::optional<int>(0xFF0000));

        Prompt::queueAnswers({QVariant::fromValue(QColor())});
        view.textEditor()->PicFont->CmdHighLightColor->click();
        QCOMPARE(view.RTB->SelBackColor(), -1);
        QCOMPARE(appState().HighlightColor, 0x00FFFF);

        Prompt::queueAnswers({QVariant::fromValue(QColor(0, 255, 0))});
        view.textEditor()->PicFont->CmdHighLightColor->click();
        view.SelectText();
        QCOMPARE(view.RTB->SelBackColor(), 0x00FF00);
        QCOMPARE(appState().HighlightColor, 0x00FF00);

        Prompt::queueAnswers({QVariant::fromValue(QColor(255, 0, 0))});
        view.textEditor()->PicFont->CmdHighLightColor->click();
        view.SelectText();
        QCOMPARE(view.RTB->SelBackColor(), -1);
        QCOMPARE(appState().HighlightColor, 0x0000FF);
    }
};

QTEST_MAIN(TstCardEdit)
#include "tst_cardedit.moc"
