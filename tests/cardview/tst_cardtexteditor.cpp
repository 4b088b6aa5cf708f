// The card view's text pane on its own: read and edit modes, the format bar's commands, keys,
// font size steps, answer underlines and link marks, and saving (its pop-up menus:
// tst_cardtextmenus).
#include "cards/detailtags.h"
#include "cardview/cardbutton.h"
#include "cardview/cardformatbar.h"
#include "cardview/cardtexteditor.h"
#include "core/appstate.h"
#include "core/languagetext.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "support/hangguard.h"
#include "support/picturertf.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"
#include "support_textpane.h"

#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QtTest>

class TstCardTextEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(openCardViewData(m_data) > 0);
        Prompt::queueAnswers({}); // any question a test does not expect aborts it
    }

    void cleanupTestCase() { m_data.reset(); }

    void init()
    {
        appState().StarWords = false;
        appState().LastColor = 0;
        appState().HighlightColor = 0x00FFFF;
        Prompt::clear();
    }

    // A new editor is in read mode without a bar; edit mode only where the owner allows it.
    void modes_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("editable side") << true;
        QTest::newRow("side that may not be edited") << false;
    }

    void modes()
    {
        QFETCH(bool, editable);
        Pane p;
        p.owner.editable = editable;
        p.editor->setRichText(rtfOf(QStringLiteral("text")));
        QVERIFY(p.editor->locked());
        QVERIFY(p.editor->PicFont->isHidden());
        QCOMPARE(p.box->BackColor(), CardTextEditor::ReadBackColor);
        QCOMPARE(p.editor->PicFont->CmbFontSize->count(), 0); // filled only when first needed

        p.editor->setLocked(false);
        QCOMPARE(p.editor->locked(), !editable);
        QCOMPARE(p.editor->PicFont->isHidden(), !editable);
        QCOMPARE(p.box->BackColor(),
                 editable ? CardTextEditor::EditBackColor : CardTextEditor::ReadBackColor);
        QCOMPARE(p.owner.calls, editable ? (QStringList{"toggled", "raised"}) : QStringList());

        // Entering again neither fills the lists twice nor lays the view out again.
        p.owner.calls.clear();
        p.editor->setLocked(false);
        QCOMPARE(p.editor->PicFont->CmbFontSize->count(), editable ? 25 : 0);
        QCOMPARE(p.owner.calls, editable ? QStringList{"raised"} : QStringList());
        p.owner.calls.clear();
        p.editor->setLocked(true);
        QVERIFY(p.editor->locked());
        QVERIFY(p.editor->PicFont->isHidden());
        QCOMPARE(p.owner.calls, editable ? QStringList{"toggled"} : QStringList());
    }

    // The text as each mode gives it: read mode the saved text, edit mode the box with its edits;
    // a selection's rich text goes in only in edit mode; leaving edit mode drops the edits.
    void textInEachMode()
    {
        Pane p;
        p.editor->setRichText(rtfOf(QStringLiteral("saved")));
        const QString saved = p.editor->savedRichText();
        QVERIFY(saved.contains(QLatin1String("saved")));
        QCOMPARE(p.editor->richText(), saved);
        QCOMPARE(p.editor->plainText(), QStringLiteral("saved"));

        p.box->setSelStart(5);
        p.editor->setSelectedRichText(rtfOf(QStringLiteral(" refused")));
        QCOMPARE(p.box->Text(), QStringLiteral("saved")); // read mode takes nothing

        p.editor->setLocked(false);
        p.box->setSelStart(5);
        p.editor->setSelectedRichText(rtfOf(QStringLiteral("{\\b  bold}")));
        QCOMPARE(p.editor->plainText(), QStringLiteral("saved bold"));
        QVERIFY(p.editor->richText().contains(QLatin1String("bold")));
        p.select(6, 4);
        QVERIFY(p.editor->selectedRichText().contains(QLatin1String("\\b")));
        QCOMPARE(p.editor->savedRichText(), saved);

        // Nothing of the load or of the edits can be undone once back in read mode.
        pressKey(p.box, Qt::Key_Escape);
        QVERIFY(p.editor->locked());
        QCOMPARE(p.box->Text(), QStringLiteral("saved"));
        QCOMPARE(p.editor->plainText(), QStringLiteral("saved"));
        QVERIFY(!p.box->document()->isUndoAvailable());
    }

    // A picture in the text leaves no character in the plain text (the title proposed from it,
    // the side's stored words), in read mode and in edit mode.
    void pictureLeavesNoCharacter()
    {
        Pane p;
        QString rtf = pictureRtf(pngOf(QSize(8, 6)), QSize(8, 6), QSize(8, 6));
        p.editor->setRichText(rtf.replace(QLatin1String(" b}"), QLatin1String(" b\\par c}")));
        QCOMPARE(p.editor->plainText(), QStringLiteral("a b\r\nc"));
        p.editor->setLocked(false);
        QCOMPARE(p.editor->plainText(), QStringLiteral("a b\r\nc"));
    }

    // Saving goes through the owner: the saved text follows only a store that worked.
    void save_data()
    {
        QTest::addColumn<bool>("changeable");
        QTest::addColumn<bool>("storeSucceeds");
        QTest::addColumn<bool>("saved");
        QTest::newRow("stored") << true << true << true;
        QTest::newRow("store failed: edits stay") << true << false << false;
        QTest::newRow("card of another set: not saved") << false << true << false;
    }

    void save()
    {
        QFETCH(bool, changeable);
        QFETCH(bool, storeSucceeds);
        QFETCH(bool, saved);
        Pane p;
        p.owner.changeable = changeable;
        p.owner.storeSucceeds = storeSucceeds;
        p.editor->setRichText(rtfOf(QStringLiteral("old")));
        const QString old = p.editor->savedRichText();
        p.editor->setLocked(false);
        p.box->setText(QStringLiteral("new"));
        const QString edited = p.box->TextRTF();
        p.owner.calls.clear();
        p.editor->PicFont->CmdSave->click();
        QCOMPARE(p.owner.stored, changeable ? QStringList{edited} : QStringList());
        QCOMPARE(p.editor->locked(), saved);
        QCOMPARE(p.editor->savedRichText(), saved ? edited : old);
        QCOMPARE(p.box->Text(), QStringLiteral("new"));
        QCOMPARE(p.owner.callsOf(QStringLiteral("focus back")).size(), 1);
    }

    // The format bar's buttons on a selection of "one two" (the second word selected).
    void formatBarCommands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("check");
        const QString plain = rtfOf(QStringLiteral("one two"));
        QTest::newRow("bold on") << "CmdFontBold" << plain << "bold 1";
        QTest::newRow("bold off") << "CmdFontBold" << rtfOf(QStringLiteral("one {\\b two}")) << "bold 0";
        QTest::newRow("bold on a mixed selection turns it on")
            << "CmdFontBold" << rtfOf(QStringLiteral("one {\\b tw}o")) << "bold 1";
        QTest::newRow("italic") << "CmdFontItalic" << plain << "italic 1";
        QTest::newRow("underline off")
            << "CmdFontUnderline" << rtfOf(QStringLiteral("one {\\ul two}")) << "underline 0";
        QTest::newRow("centre") << "CmdFontCenter" << plain << "alignment 2";
        QTest::newRow("right") << "CmdFontRight" << plain << "alignment 1";
        QTest::newRow("left") << "CmdFontLeft" << rtfOf(QStringLiteral("\\qr one two")) << "alignment 0";
        QTest::newRow("swatch colour") << "CmdColor" << plain << "colour";
        QTest::newRow("highlight on") << "CmdHighLight" << plain << "highlight 65535";
        QTest::newRow("highlight off")
            << "CmdHighLight"
            << rtfOf(QStringLiteral("{\\colortbl;\\red255\\green0\\blue0;}one {\\highlight1 two}"))
            << "highlight -1";
        QTest::newRow("left to right")
            << "CmdLeftDir" << rtfOf(QStringLiteral("\\rtlpar one two")) << "rtl 0";
        QTest::newRow("right to left") << "CmdRightDir" << plain << "rtl 1";
    }

    void formatBarCommands()
    {
        QFETCH(QString, button);
        QFETCH(QString, rtf);
        QFETCH(QString, check);
        appState().LastColor = 0x00FF00;
        Pane p;
        p.editor->setRichText(rtf);
        p.editor->setLocked(false);
        p.select(4, 3);
        p.editor->CheckRTB(); // as the mouse's release over the selection does
        auto *b = p.view.findChild<CardButton *>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(p.box->Text(), QStringLiteral("one two"));
        p.select(4, 3);
        const QString what = check.section(QLatin1Char(' '), 0, 0);
        const int value = check.section(QLatin1Char(' '), 1).toInt();
        if (what == QLatin1String("bold"))
            QCOMPARE(p.box->SelBold(), std::optional<bool>(value));
        else if (what == QLatin1String("italic"))
            QCOMPARE(p.box->SelItalic(), std::optional<bool>(value));
        else if (what == QLatin1String("underline"))
            QCOMPARE(p.box->SelUnderline(), std::optional<bool>(value));
        else if (what == QLatin1String("alignment"))
            QCOMPARE(p.box->SelAlignment(), std::optional<int>(value));
        else if (what == QLatin1String("colour"))
            QCOMPARE(p.box->SelColor(), std::optional<int>(0x00FF00));
        else if (what == QLatin1String("highlight"))
            QCOMPARE(p.box->SelBackColor(), value);
        else
            QCOMPARE(p.box->selRightToLeft(), std::optional<bool>(value));
        // The first word is untouched by character formats.
        p.select(0, 3);
        if (what == QLatin1String("bold"))
            QCOMPARE(p.box->SelBold(), std::optional<bool>(false));
        else if (what == QLatin1String("colour"))
            QVERIFY(p.box->SelColor() != std::optional<int>(0x00FF00));
    }

    // Ribbon commands: a mixed selection keeps its styles; what the ribbon shows follows.
    void ribbonCommands_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("bold"); // of the whole text afterwards: 1, 0 or mixed
        QTest::addColumn<QStringList>("ribbon");
        QTest::newRow("bold") << rtfOf(QStringLiteral("ab cd")) << "Font Bold"
                              << ""
                              << "1" << QStringList{"ribbon Font Bold||1"};
        QTest::newRow("mixed bold stays mixed") << rtfOf(QStringLiteral("{\\b ab} cd")) << "Font Bold"
                                                << ""
                                                << "mixed" << QStringList{"ribbon Font Bold||0"};
        QTest::newRow("size") << rtfOf(QStringLiteral("ab cd")) << "Font Size"
                              << " 18 "
                              << "0" << QStringList{"ribbon Font Size|18|-1"};
        QTest::newRow("size zero refused") << rtfOf(QStringLiteral("\\fs24 ab cd")) << "Font Size"
                                           << "0"
                                           << "0" << QStringList{"ribbon Font Size|12|-1"};
        QTest::newRow("size of a mixed selection unknown")
            << rtfOf(QStringLiteral("\\fs24 ab \\fs30 cd")) << "Font Size"
            << "x"
            << "0" << QStringList{"ribbon Font Size||-1"};
        QTest::newRow("centre") << rtfOf(QStringLiteral("ab cd")) << "Center Align"
                                << ""
                                << "0"
                                << QStringList{"ribbon Center Align||1", "ribbon Left Align||0",
                                               "ribbon Right Align||0"};
    }

    void ribbonCommands()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, command);
        QFETCH(QString, value);
        QFETCH(QString, bold);
        QFETCH(QStringList, ribbon);
        Pane p;
        p.editor->setRichText(rtf);
        p.editor->setLocked(false);
        p.owner.calls.clear();
        p.editor->selectAll();
        p.editor->SetEdit(command, value);
        QCOMPARE(p.owner.callsOf(QStringLiteral("ribbon")), ribbon);
        // The format bar shows what the command did.
        QCOMPARE(p.editor->PicFont->CmdFontBold->Style() == CardButton::OnStyle, bold == QLatin1String("1"));
        p.editor->selectAll();
        const std::optional<bool> b = p.box->SelBold();
        QCOMPARE(b ? QString::number(*b) : QStringLiteral("mixed"), bold);
    }

    // Keys: in read mode they go to the owner's host (digits to the answer keys only); in edit
    // mode the Ctrl shortcuts act once and are used up.
    void keys_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<bool>("changeable");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QStringList>("hostKeys");
        const int ctrl = int(Qt::ControlModifier);
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("read: a letter to the host")
            << false << true << int(Qt::Key_A) << 0 << "locked" << QStringList{"key 65 0"};
        QTest::newRow("read: a digit only to the answer keys")
            << false << true << int(Qt::Key_3) << 0 << "locked" << QStringList();
        QTest::newRow("read: Ctrl+E edits")
            << false << true << int(Qt::Key_E) << ctrl << "unlocked" << (QStringList{"key 17 2", "key 69 2"});
        QTest::newRow("read: Ctrl+E on another set's card")
            << false << false << int(Qt::Key_E) << ctrl << "locked" << (QStringList{"key 17 2", "key 69 2"});
        QTest::newRow("edit: Ctrl+B") << true << true << int(Qt::Key_B) << ctrl << "bold" << QStringList();
        QTest::newRow("edit: Ctrl+Shift+B")
            << true << true << int(Qt::Key_B) << ctrlShift << "bold" << QStringList();
        QTest::newRow("edit: Ctrl+I") << true << true << int(Qt::Key_I) << ctrl << "italic" << QStringList();
        QTest::newRow("edit: Ctrl+U")
            << true << true << int(Qt::Key_U) << ctrl << "underline" << QStringList();
        QTest::newRow("edit: Ctrl+Shift+H")
            << true << true << int(Qt::Key_H) << ctrlShift << "highlight" << QStringList();
        QTest::newRow("edit: Ctrl+H alone types on")
            << true << true << int(Qt::Key_H) << ctrl << "typed" << QStringList();
        QTest::newRow("edit: Ctrl+R") << true << true << int(Qt::Key_R) << ctrl << "right" << QStringList();
        QTest::newRow("edit: Ctrl+S saves")
            << true << true << int(Qt::Key_S) << ctrl << "saved" << QStringList();
        QTest::newRow("edit: Ctrl+Shift+S does not")
            << true << true << int(Qt::Key_S) << ctrlShift << "unlocked" << QStringList();
        QTest::newRow("edit: Esc drops the edits")
            << true << true << int(Qt::Key_Escape) << 0 << "dropped" << QStringList{"key 27 0"};
    }

    void keys()
    {
        QFETCH(bool, editMode);
        QFETCH(bool, changeable);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, check);
        QFETCH(QStringList, hostKeys);
        Pane p;
        p.owner.changeable = changeable;
        p.editor->setRichText(rtfOf(QStringLiteral("word")));
        if (editMode) {
            p.editor->setLocked(false);
            p.editor->selectAll();
            p.box->setSelText(QStringLiteral("edit"));
            p.editor->selectAll();
        }
        p.owner.calls.clear();
        QTest::keyClick(p.box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(p.owner.callsOf(QStringLiteral("key")), hostKeys);
        p.editor->selectAll();
        if (check == QLatin1String("locked")) {
            QVERIFY(p.editor->locked());
        } else if (check == QLatin1String("unlocked")) {
            QVERIFY(!p.editor->locked());
        } else if (check == QLatin1String("saved")) {
            QVERIFY(p.editor->locked());
            QCOMPARE(p.owner.stored.size(), 1);
        } else if (check == QLatin1String("dropped")) {
            QVERIFY(p.editor->locked());
            QCOMPARE(p.box->Text(), QStringLiteral("word"));
        } else {
            QVERIFY(!p.editor->locked());
            if (check == QLatin1String("typed")) {
                QCOMPARE(p.box->SelBackColor(), -1);
                return;
            }
            QCOMPARE(p.box->Text(), QStringLiteral("edit")); // the key typed nothing
            if (check == QLatin1String("bold"))
                QCOMPARE(p.box->SelBold(), std::optional<bool>(true));
            else if (check == QLatin1String("italic"))
                QCOMPARE(p.box->SelItalic(), std::optional<bool>(true));
            else if (check == QLatin1String("underline"))
                QCOMPARE(p.box->SelUnderline(), std::optional<bool>(true));
            else if (check == QLatin1String("highlight"))
                QCOMPARE(p.box->SelBackColor(), 0x00FFFF);
            else
                QCOMPARE(p.box->SelAlignment(), std::optional<int>(1));
        }
    }

    // Typed characters reach the answer keys, in any script.
    void answerKeys()
    {
        Pane p;
        p.editor->setRichText(rtfOf(QStringLiteral("word")));
        pressKey(p.box, Qt::Key_unknown, {}, QStringLiteral("۳"));
        pressKey(p.box, Qt::Key_2, {}, QStringLiteral("2"));
        QCOMPARE(p.owner.callsOf(QStringLiteral("answer key")),
                 (QStringList{QStringLiteral("answer key %1").arg(0x06F3), "answer key 50"}));
    }

    // Ctrl+] and Ctrl+[ step each run's size by 2 points; a size of 2 or less stays.
    void fontSizeSteps_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("larger");
        QTest::addColumn<QList<double>>("sizes"); // of "aa", "bb" and "cc" afterwards
        const QString three = rtfOf(QStringLiteral("\\fs20 aa \\fs28 bb \\fs4 cc"));
        QTest::newRow("all larger") << three << 0 << 8 << true << QList<double>{12, 16, 4};
        QTest::newRow("all smaller") << three << 0 << 8 << false << QList<double>{8, 12, 2};
        QTest::newRow("only the selection") << three << 3 << 2 << true << QList<double>{10, 16, 2};
        QTest::newRow("no selection: nothing") << three << 3 << 0 << true << QList<double>{10, 14, 2};
        QTest::newRow("3 points give 1")
            << rtfOf(QStringLiteral("\\fs6 aa bb cc")) << 0 << 8 << false << QList<double>{1, 1, 1};
        QTest::newRow("half points") << rtfOf(QStringLiteral("\\fs21 aa bb cc")) << 0 << 8 << true
                                     << QList<double>{12.5, 12.5, 12.5};
        QTest::newRow("across paragraphs") << rtfOf(QStringLiteral("\\fs20 aa\\par bb\\par\\fs40 cc")) << 0
                                           << 10 << true << QList<double>{12, 12, 22};
    }

    void fontSizeSteps()
    {
        QFETCH(QString, rtf);
        QFETCH(int, from);
        QFETCH(int, length);
        QFETCH(bool, larger);
        QFETCH(QList<double>, sizes);
        Pane p;
        p.editor->setRichText(rtf);
        p.editor->setLocked(false);
        const QString t = p.box->Text();
        QList<std::optional<double>> before;
        for (int i = 0; i < 3; ++i) {
            p.select(int(t.indexOf(QString(2, QChar(u'a' + i)))), 2);
            before << p.box->SelFontSize();
        }
        p.select(from, length);
        QTest::keyClick(p.box, larger ? Qt::Key_BracketRight : Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(p.box->SelStart(), from); // the selection stays
        QCOMPARE(p.box->SelLength(), length);
        for (int i = 0; i < 3; ++i) {
            p.select(int(t.indexOf(QString(2, QChar(u'a' + i)))), 2);
            QCOMPARE(p.box->SelFontSize(), std::optional<double>(sizes.at(i)));
        }
        // One step of undo takes the whole change back.
        p.box->undo();
        for (int i = 0; i < 3; ++i) {
            p.select(int(t.indexOf(QString(2, QChar(u'a' + i)))), 2);
            QCOMPARE(p.box->SelFontSize(), before.at(i));
        }
    }

    // Choose-answer mode underlines the last occurrence of each answer in read mode only; the
    // saved text never holds the marks.
    void answerUnderlines_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("underlined"); // a '^' under each underlined character
        const QString text = QStringLiteral("cat or dog? cat dog");
        QTest::newRow("last occurrences") << true << QStringList{"cat", "dog"} << "            ^^^ ^^^";
        QTest::newRow("an answer the text lacks")
            << true << QStringList{"cow", "or"} << "    ^^             ";
        QTest::newRow("a phrase") << true << QStringList{"dog? cat"} << "       ^^^^^^^^    ";
        QTest::newRow("not in choose-answer mode") << false << QStringList{"cat"} << "                   ";
        QTest::newRow("no answers") << true << QStringList() << "                   ";
    }

    void answerUnderlines()
    {
        QFETCH(bool, choose);
        QFETCH(QStringList, answers);
        QFETCH(QString, underlined);
        Pane p;
        p.owner.choose = choose;
        for (const QString &a : answers)
            p.owner.detail = AddDetailAnswer(p.owner.detail, a);
        p.editor->setRichText(rtfOf(QStringLiteral("cat or dog? cat dog")));
        QString shown;
        for (int i = 0; i < p.box->Text().size(); ++i)
            shown += p.editor->underlinedBefore(i + 1) ? QLatin1Char('^') : QLatin1Char(' ');
        QCOMPARE(shown, underlined);
        QVERIFY(!p.editor->richText().contains(QLatin1String("\\ul")));
        QCOMPARE(p.box->SelLength(), 0);
        // Edit mode shows the text without them.
        p.editor->setLocked(false);
        for (int i = 0; i < p.box->Text().size(); ++i)
            QVERIFY(!p.editor->underlinedBefore(i + 1));
    }

    // Other cards' titles are marked in read mode, never the side's own nor where the owner
    // says no (a generated test); underlines of side A in choose-answer mode go first.
    void cardLinks_data()
    {
        QTest::addColumn<bool>("starWords");
        QTest::addColumn<bool>("links");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("shown");
        QTest::newRow("marked") << true << true << "Pear"
                                << "an `Apple* a day";
        QTest::newRow("own title") << true << true << "apple"
                                   << "an Apple a day";
        QTest::newRow("setting off") << false << true << "Pear"
                                     << "an Apple a day";
        QTest::newRow("owner says no") << true << false << "Pear"
                                       << "an Apple a day";
    }

    void cardLinks()
    {
        QFETCH(bool, starWords);
        QFETCH(bool, links);
        QFETCH(QString, own);
        QFETCH(QString, shown);
        static const bool stored = storeCard(QStringLiteral("Apple"), rtfOf(QStringLiteral("fruit"))) > 0;
        QVERIFY(stored);
        appState().StarWords = starWords;
        Pane p;
        p.owner.links = links;
        p.owner.title = own;
        p.editor->setRichText(rtfOf(QStringLiteral("an Apple a day")));
        QCOMPARE(p.box->Text(), shown);
        QCOMPARE(p.editor->plainText(), QStringLiteral("an Apple a day"));
        QVERIFY(!p.editor->richText().contains(QLatin1Char('`')));
    }

    // Every place of another card's title is marked, in paragraphs and scripts of every kind, the
    // mark before it small; the title taken first keeps its places.
    void cardLinkPlaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start, end and again") << "Apple, apple and APPLE"
                                              << "`Apple*, `apple* and `APPLE*";
        QTest::newRow("paragraphs") << "Apple\\par apple\\par\\par x apple"
                                    << "`Apple*\r\n`apple*\r\n\r\nx `apple*";
        QTest::newRow("the shorter title first") << "Pineapple and apple"
                                                 << "Pine`apple* and `apple*";
        QTest::newRow("Persian") << QString::fromUtf8("یک سیب، دو سیب")
                                 << QString::fromUtf8("یک `سیب*، دو `سیب*");
    }

    void cardLinkPlaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        static const bool stored =
            storeCard(QStringLiteral("Apple"), rtfOf(QStringLiteral("fruit"))) > 0 &&
            storeCard(QStringLiteral("Pineapple"), rtfOf(QStringLiteral("fruit"))) > 0 &&
            storeCard(QString::fromUtf8("سیب"), rtfOf(QStringLiteral("fruit"))) > 0;
        QVERIFY(stored);
        appState().StarWords = true;
        Pane p;
        p.owner.links = true;
        p.owner.title = QStringLiteral("Pear");
        QString body;
        for (const QChar c : text)
            body += c.unicode() < 128 ? QString(c) : QStringLiteral("\\u%1?").arg(int(c.unicode()));
        p.editor->setRichText(rtfOf(body));
        QCOMPARE(p.box->Text(), shown);
        for (qsizetype at = shown.indexOf(QLatin1Char('`')); at >= 0;
             at = shown.indexOf(QLatin1Char('`'), at + 1)) {
            p.select(int(at), 1);
            QCOMPARE(p.box->SelFontSize(), std::optional<double>(6));
        }
        QVERIFY(!p.editor->richText().contains(QLatin1Char('`')));
    }

    // A stored choose-answer side A loses its own underlines to the link marks' clean-up, then
    // gets the answers underlined.
    void linksThenAnswers()
    {
        static const bool stored = storeCard(QStringLiteral("Plum"), rtfOf(QStringLiteral("fruit"))) > 0;
        QVERIFY(stored);
        appState().StarWords = true;
        Pane p;
        p.owner.links = true;
        p.owner.choose = true;
        p.owner.detail = AddDetailAnswer(QString(), QStringLiteral("day"));
        p.editor->setRichText(rtfOf(QStringLiteral("{\\ul a} Plum a day")));
        const QString t = p.box->Text();
        QCOMPARE(t, QStringLiteral("a `Plum* a day"));
        QVERIFY(!p.editor->underlinedBefore(1));
        QVERIFY(p.editor->underlinedBefore(int(t.indexOf(QLatin1String("day"))) + 1));
    }

    // The format bar mirrors the format at the caret from the start of edit mode.
    void barMirrorsOnEntry()
    {
        Pane p;
        appState().FontList = QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")};
        p.editor->setRichText(
            QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Serif;}}\\f0\\fs36\\qc\\b big}"));
        p.box->setSelStart(1);
        p.editor->setLocked(false);
        QCOMPARE(p.editor->PicFont->CmbFontSize->currentText(), QStringLiteral("18"));
        QCOMPARE(p.editor->PicFont->CmbFont->currentText(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(p.editor->PicFont->CmdFontBold->Style(), int(CardButton::OnStyle));
        QCOMPARE(p.editor->PicFont->CmdFontCenter->Style(), int(CardButton::OnStyle));
        QCOMPARE(p.editor->PicFont->CmdFontLeft->Style(), int(CardButton::OffStyle));
        QCOMPARE(p.box->SelStart(), 1); // the caret stays where it was
        // A size or font picked from the lists goes to the selection.
        p.select(0, 3);
        p.editor->PicFont->CmbFontSize->activated(
            p.editor->PicFont->CmbFontSize->findText(QStringLiteral("10")));
        p.editor->PicFont->CmbFont->activated(0);
        p.select(0, 3);
        QCOMPARE(p.box->SelFontSize(), std::optional<double>(10));
        QCOMPARE(p.box->SelFontName(), std::optional<QString>(QStringLiteral("DejaVu Sans")));
    }

    // In read mode, while the host's window is active, the pointer is a hand over an answer
    // (underlined) or an in-text clip marker "<NN)", and the text cursor elsewhere.
    void pointer_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("shape"); // -1: left as it was
        QTest::newRow("answer") << "cat" << false << true << int(Qt::PointingHandCursor);
        QTest::newRow("clip marker") << "01" << false << true << int(Qt::PointingHandCursor);
        QTest::newRow("plain word") << "see" << false << true << int(Qt::IBeamCursor);
        QTest::newRow("edit mode") << "cat" << true << true << -1;
        QTest::newRow("window not active") << "cat" << false << false << -1;
    }

    void pointer()
    {
        QFETCH(QString, over);
        QFETCH(bool, editMode);
        QFETCH(bool, active);
        QFETCH(int, shape);
        Pane p;
        QWidget other;
        p.owner.window = active ? &p.view : &other;
        p.view.show();
        QApplication::setActiveWindow(&p.view);
        QVERIFY(QTest::qWaitForWindowActive(&p.view));
        p.editor->setRichText(rtfOf(QStringLiteral("see <01) the {\\ul cat} here")));
        if (editMode)
            p.editor->setLocked(false);
        QWidget *viewport = p.box->viewport();
        viewport->setCursor(Qt::WaitCursor);
        // Just right of the caret place before the middle character of the word.
        const int at = int(p.box->Text().indexOf(over)) + int(over.size()) / 2;
        QTextCursor c(p.box->document());
        c.setPosition(p.box->toDocumentPosition(at));
        const QPoint point = p.box->cursorRect(c).center() + QPoint(2, 0);
        QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(int(viewport->cursor().shape()), shape < 0 ? int(Qt::WaitCursor) : shape);
    }

    // Paste: a clipboard text that lost characters goes in as its Unicode text; only in edit mode.
    void paste()
    {
        Pane p;
        p.editor->setRichText(rtfOf(QStringLiteral("text")));
        QGuiApplication::clipboard()->setText(QStringLiteral("plain "));
        p.editor->MnuRtbPaste_Click();
        QCOMPARE(p.box->Text(), QStringLiteral("text"));
        p.editor->setLocked(false);
        p.box->setSelStart(0);
        p.editor->MnuRtbPaste_Click();
        QCOMPARE(p.box->Text(), QStringLiteral("plain text"));
    }

    // A text past the bound of a card side, pasted by the menu or the keys, puts nothing on the
    // side and says so in the interface language, the bound named.
    void pasteTooLarge_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("byKeys");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("said"); // the words' key
        QTest::newRow("plain text, menu") << "text/plain" << false << "en"
                                          << "pastetexttoobig";
        QTest::newRow("plain text, Ctrl+V") << "text/plain" << true << "en"
                                            << "pastetexttoobig";
        // Rich text is judged by its words once its pictures are made to fit.
        QTest::newRow("rich text, menu") << "text/rtf" << false << "en"
                                         << "pastetextnoroom";
        QTest::newRow("plain text, in Persian") << "text/plain" << false << "fa"
                                                << "pastetexttoobig";
    }
    void pasteTooLarge()
    {
        QFETCH(QString, format);
        QFETCH(bool, byKeys);
        QFETCH(QString, language);
        QFETCH(QString, said);
        useShippedLanguage(language);
        Pane p;
        p.editor->setRichText(rtfOf(QStringLiteral("text")));
        p.editor->setLocked(false);
        auto *data = new QMimeData;
        QByteArray bytes(PasteLimits::MaxTextBytes + 1, 'a');
        if (format == QLatin1String("text/rtf"))
            bytes.replace(0, 8, "{\\rtf1 a");
        data->setData(format, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        Prompt::setAnswerer([](const Prompt::Question &) -> QVariant { return 1; });
        auto answered = qScopeGuard([] { Prompt::setAnswerer({}); });
        if (byKeys) {
            p.box->setFocus();
            QTest::keyClick(p.box, Qt::Key_V, Qt::ControlModifier);
        } else {
            p.editor->MnuRtbPaste_Click();
        }
        QCOMPARE(p.box->Text(), QStringLiteral("text"));
        QCOMPARE(Prompt::asked().size(), 1);
        // The bound in the interface language's digits.
        QCOMPARE(Prompt::asked().first().text, GetLangText(said).arg(interfaceLocale().toString(4)));
        QGuiApplication::clipboard()->clear();
    }
};

QTEST_MAIN(TstCardTextEditor)
#include "tst_cardtexteditor.moc"
