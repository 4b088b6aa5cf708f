// The card view's text pane's pop-up menus: what a right click, the menu key and Shift+F10 open,
// in read mode and in edit mode, and what their commands do.
#include "cardview/cardtexteditor.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/foreigndatagate.h"
#include "platform/widgets/prompt.h"
#include "support/hangguard.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"
#include "support_textpane.h"

#include <QtTest>

#include <memory>

class TstCardTextMenus : public QObject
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

    void init() { Prompt::clear(); }

    // The menu key and Shift+F10, as other programs of the desktop take them, open the text's
    // menu that a right click opens, in read mode and in edit mode.
    void keysOpenTheTextMenu_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("menu");
        QTest::newRow("read mode, menu key") << false << "menu key"
                                             << "MnuRTBClick";
        QTest::newRow("read mode, Shift+F10") << false << "Shift+F10"
                                              << "MnuRTBClick";
        QTest::newRow("edit mode, menu key") << true << "menu key"
                                             << "MnuRtbClick3";
        QTest::newRow("edit mode, Shift+F10") << true << "Shift+F10"
                                              << "MnuRtbClick3";
    }

    void keysOpenTheTextMenu()
    {
        QFETCH(bool, editing);
        QFETCH(QString, key);
        QFETCH(QString, menu);
        ForeignDataGate::install(); // as the program does
        Pane p;
        p.editor->setRichText(rtfOf(QStringLiteral("some text")));
        p.editor->setLocked(!editing);
        p.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.view));
        p.box->setFocus();
        QTRY_VERIFY(p.box->hasFocus());
        Prompt::clear();
        Prompt::queueAnswers({QString()}); // nothing chosen
        if (key == QLatin1String("menu key")) {
            const QPoint caret = p.box->cursorRect().center();
            QContextMenuEvent pressed(QContextMenuEvent::Keyboard, caret, p.box->mapToGlobal(caret));
            QApplication::sendEvent(p.box, &pressed);
        } else {
            QTest::keyClick(p.box, Qt::Key_F10, Qt::ShiftModifier);
        }
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().at(0).text, menu);
        QCOMPARE(p.box->Text(), QStringLiteral("some text"));
    }

    // The text's pop-up menus: Edit in read mode (after 100 ms, where editable), the edit
    // commands in edit mode as the selection allows; other clicks go to the owner.
    void textMenus()
    {
        Pane p;
        p.editor->setRichText(rtfOf(QStringLiteral("some text")));
        Prompt::queueAnswers({QStringLiteral("MnuRTBEdit")});
        QTest::mouseClick(p.box->viewport(), Qt::RightButton);
        QCOMPARE(Prompt::asked().at(0).text, QStringLiteral("MnuRTBClick"));
        QCOMPARE(p.owner.callsOf(QStringLiteral("after menu")).size(), 1);
        QVERIFY(p.editor->locked());
        QTRY_VERIFY(!p.editor->locked());

        p.select(0, 5);
        Prompt::queueAnswers({QStringLiteral("MnuRtbDelete")});
        QTest::mouseClick(p.box->viewport(), Qt::RightButton);
        QCOMPARE(p.box->Text(), QStringLiteral("text"));
        // Without a selection Delete is not offered and nothing goes.
        p.box->setSelStart(0);
        Prompt::queueAnswers({QStringLiteral("MnuRtbDelete")});
        QTest::mouseClick(p.box->viewport(), Qt::RightButton);
        QVERIFY(!p.editor->MnuRtbDelete->isEnabled());
        QVERIFY(p.editor->MnuRtbUndo->isEnabled()); // the delete can be undone
        QCOMPARE(p.box->Text(), QStringLiteral("text"));

        // A left click asks the owner whether it picked an answer, then (read mode) a word.
        p.editor->setLocked(true);
        p.owner.calls.clear();
        QTest::mouseClick(p.box->viewport(), Qt::LeftButton);
        QCOMPARE(p.owner.calls, (QStringList{"answer click", "word click"}));
        p.owner.calls.clear();
        p.owner.judgeClicks = true;
        QTest::mouseClick(p.box->viewport(), Qt::LeftButton);
        QCOMPARE(p.owner.calls, QStringList{"answer click"});

        // A side that may not be edited stays in read mode.
        Pane fixed;
        fixed.owner.editable = false;
        fixed.editor->setRichText(rtfOf(QStringLiteral("x")));
        Prompt::queueAnswers({QStringLiteral("MnuRTBEdit")});
        QTest::mouseClick(fixed.box->viewport(), Qt::RightButton);
        QTest::qWait(150);
        QVERIFY(fixed.editor->locked());
    }
};

QTEST_MAIN(TstCardTextMenus)
#include "tst_cardtextmenus.moc"
