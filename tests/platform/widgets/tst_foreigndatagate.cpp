// The gate where another program's data meets the widgets, on what the program's own clipboard
// shows of it: the menus it builds in place of the toolkit's (an editable combo box's too, the
// direction marks where right-to-left writing is in use), Shift+F10 opening them, text longer than
// a one-line box takes refused and said rather than cut, and a box of several lines pasted into
// within the bounds. Another program that never answers is tried on an X display
// (tst_pasteddata_x11, tst_othersdata_x11).
#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/widgets/foreigndatagate.h"
#include "platform/widgets/toolkitlanguage.h"
#include "support/hangguard.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The pop-up menu that shows now, or nullptr.
QMenu *shownMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

void closeMenus()
{
    while (QWidget *menu = QApplication::activePopupWidget())
        menu->close();
}

// What the first pop-up menu shown held, by its items' object names and whether each could be
// chosen; it is closed then (a number box's menu waits in a loop of its own until it closes).
class MenuSeen : public QObject
{
public:
    MenuSeen()
    {
        connect(&m_look, &QTimer::timeout, this, [this] {
            QMenu *menu = shownMenu();
            if (!menu)
                return;
            m_look.stop();
            for (QAction *a : menu->findChildren<QAction *>()) {
                if (!a->objectName().isEmpty())
                    items.insert(a->objectName(), a->isEnabled());
            }
            closeMenus();
        });
        m_look.start(10);
    }
    QHash<QString, bool> items;

private:
    QTimer m_look;
};

QAction *item(QMenu *menu, const char *name)
{
    return menu ? menu->findChild<QAction *>(QLatin1String(name)) : nullptr;
}

// A box of several lines with a paste of its own.
class OwnPasteBox : public QTextEdit
{
public:
    QStringList handed; // the text of each data handed to its paste

protected:
    void insertFromMimeData(const QMimeData *source) override { handed << source->text(); }
};

} // namespace

class TstForeignDataGate : public QObject
{
    Q_OBJECT

    QList<PastedData::Refusal> m_refusals;

private Q_SLOTS:
    void initTestCase() { ForeignDataGate::install(); }

    void init()
    {
        m_refusals.clear();
        PastedData::setRefusalTeller([this](const PastedData::Refusal &r) { m_refusals << r; });
        QGuiApplication::clipboard()->clear();
    }

    void cleanup()
    {
        closeMenus();
        PastedData::setRefusalTeller({});
        UseToolkitLanguage(QStringLiteral("en"));
    }

    // The menu of every one-line box is the gate's, Paste ready whatever the clipboard holds (the
    // toolkit's would ask the clipboard's owner first): a line's, an editable combo box's (which
    // hands the event to its line past every filter of lines) and a number box's. Opened by the
    // mouse, the menu key or Shift+F10, which other programs of the desktop open theirs with.
    void oneLineBoxMenus_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("road");
        for (const char *control : {"line", "combo", "number"}) {
            for (const char *road : {"mouse", "menu key", "Shift+F10"})
                QTest::addRow("%s, %s", control, road) << control << road;
        }
    }

    void oneLineBoxMenus()
    {
        QFETCH(QString, control);
        QFETCH(QString, road);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QWidget *box = nullptr;
        if (control == QLatin1String("combo")) {
            auto *combo = new QComboBox;
            combo->setEditable(true);
            box = combo;
        } else if (control == QLatin1String("number")) {
            box = new QSpinBox;
        } else {
            box = new QLineEdit;
        }
        layout->addWidget(box);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        MenuSeen seen;
        if (road == QLatin1String("mouse")) {
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(box, &click);
        } else if (road == QLatin1String("menu key")) {
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(QApplication::focusWidget(), &key);
        } else {
            // As the key comes: to the control with the focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        }
        QTRY_VERIFY(!seen.items.isEmpty());
        QVERIFY(seen.items.contains(QStringLiteral("edit-paste")));
        QVERIFY(
            seen.items.value(QStringLiteral("edit-paste"))); // the clipboard is empty: the toolkit's is not
        QCOMPARE(seen.items.contains(QStringLiteral("step-up")), control == QLatin1String("number"));
    }

    // Shift+F10 asks the control with the focus for its menu, whatever kind it is; a control
    // without one is passed by.
    void shiftF10AsksForTheMenu()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *own = new QPushButton(QStringLiteral("Own menu"));
        own->setContextMenuPolicy(Qt::CustomContextMenu);
        layout->addWidget(own);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        own->setFocus();
        QTRY_VERIFY(own->hasFocus());
        QList<QPoint> asked;
        connect(own, &QWidget::customContextMenuRequested, this, [&asked](const QPoint &at) { asked << at; });
        QTest::keyClick(own, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(asked.size(), 1);
        QVERIFY(own->rect().contains(asked.first()));
        // F10 alone stays the ribbon's.
        QTest::keyClick(own, Qt::Key_F10);
        QCOMPARE(asked.size(), 1);
    }

    // A menu asked for from the keyboard opens with its first item chosen, past a disabled item
    // and a separator, so that the Return that follows takes it, whether the menu waits in a loop
    // of its own or not; one opened by the mouse has none chosen, and Return takes nothing. A
    // submenu in first place is chosen, not opened.
    void keyboardMenuChoosesItsFirstItem_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("ownLoop");
        QTest::addColumn<bool>("submenuFirst");
        QTest::addColumn<QString>("taken");
        for (const bool ownLoop : {false, true}) {
            const char *how = ownLoop ? "exec" : "popup";
            QTest::addRow("Shift+F10, %s", how) << "Shift+F10" << ownLoop << false << "first";
            QTest::addRow("menu key, %s", how) << "menu key" << ownLoop << false << "first";
            QTest::addRow("mouse, %s", how) << "mouse" << ownLoop << false << "";
        }
        QTest::newRow("Shift+F10, submenu first") << "Shift+F10" << false << true << "";
    }

    void keyboardMenuChoosesItsFirstItem()
    {
        QFETCH(QString, road);
        QFETCH(bool, ownLoop);
        QFETCH(bool, submenuFirst);
        QFETCH(QString, taken);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *own = new QPushButton(QStringLiteral("Own menu"));
        own->setContextMenuPolicy(Qt::CustomContextMenu);
        layout->addWidget(own);
        QMenu menu(own);
        menu.addAction(QStringLiteral("Gone"))->setEnabled(false);
        menu.addSeparator();
        QMenu *more = nullptr;
        if (submenuFirst)
            more = menu.addMenu(QStringLiteral("More"));
        menu.addAction(QStringLiteral("First"))->setObjectName(QStringLiteral("first"));
        menu.addAction(QStringLiteral("Second"))->setObjectName(QStringLiteral("second"));
        if (more)
            more->addAction(QStringLiteral("Inner"))->setObjectName(QStringLiteral("inner"));
        QString triggered;
        connect(&menu, &QMenu::triggered, this, [&triggered](QAction *a) { triggered = a->objectName(); });
        connect(own, &QWidget::customContextMenuRequested, this, [&](const QPoint &at) {
            if (ownLoop)
                menu.exec(own->mapToGlobal(at));
            else
                menu.popup(own->mapToGlobal(at));
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        own->setFocus();
        QTRY_VERIFY(own->hasFocus());

        // Once the menu shows: Return, when an item is chosen or after a while without one.
        QString chosen;
        bool submenuOpened = false;
        bool pressed = false;
        int looks = 0;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!shown || (!menu.activeAction() && ++looks < 50))
                return;
            look.stop();
            chosen = menu.activeAction() ? menu.activeAction()->text() : QString();
            submenuOpened = more && more->isVisible();
            QTest::keyClick(&menu, Qt::Key_Return);
            pressed = true;
            closeMenus();
        });
        look.start(10);
        if (road == QLatin1String("mouse")) {
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), own->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(own, &click);
        } else if (road == QLatin1String("menu key")) {
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), own->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(own, &key);
        } else {
            QTest::keyClick(own, Qt::Key_F10, Qt::ShiftModifier);
        }
        QTRY_VERIFY_WITH_TIMEOUT(pressed, HangGuardMs);
        QVERIFY(!submenuOpened);
        if (submenuFirst) {
            QCOMPARE(chosen, QStringLiteral("More"));
            return;
        }
        QCOMPARE(chosen, taken.isEmpty() ? QString() : QStringLiteral("First"));
        QTRY_COMPARE(triggered, taken);
    }

    // A button's own menu opened from the keyboard (its letter with Alt, Space) chooses its first
    // item as well; opened by the mouse, none.
    void buttonMenuByKeyChoosesItsFirstItem_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("taken");
        QTest::newRow("Alt and the button's letter") << "letter" << "first";
        QTest::newRow("Space") << "space" << "first";
        QTest::newRow("mouse") << "mouse" << "";
    }

    void buttonMenuByKeyChoosesItsFirstItem()
    {
        QFETCH(QString, road);
        QFETCH(QString, taken);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QPushButton(QStringLiteral("Before"));
        auto *options = new QPushButton(QStringLiteral("&Options"));
        layout->addWidget(before);
        layout->addWidget(options);
        QMenu menu(options);
        menu.addAction(QStringLiteral("Gone"))->setEnabled(false);
        menu.addAction(QStringLiteral("First"))->setObjectName(QStringLiteral("first"));
        menu.addAction(QStringLiteral("Second"))->setObjectName(QStringLiteral("second"));
        options->setMenu(&menu);
        QString triggered;
        connect(&menu, &QMenu::triggered, this, [&triggered](QAction *a) { triggered = a->objectName(); });
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        (road == QLatin1String("space") ? options : before)->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());

        QString chosen;
        bool pressed = false;
        int looks = 0;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            if (QApplication::activePopupWidget() != &menu || (!menu.activeAction() && ++looks < 50))
                return;
            look.stop();
            chosen = menu.activeAction() ? menu.activeAction()->objectName() : QString();
            QTest::keyClick(&menu, Qt::Key_Return);
            pressed = true;
            closeMenus();
        });
        look.start(10);
        if (road == QLatin1String("letter"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        else if (road == QLatin1String("space"))
            QTest::keyClick(options, Qt::Key_Space);
        else
            QTest::mouseClick(options, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(pressed, HangGuardMs);
        QCOMPARE(chosen, taken);
        QTRY_COMPARE(triggered, taken);
    }

    // Where right-to-left writing is in use (a Persian interface, a box that reads right to left)
    // the menu offers the invisible characters that steer direction and joining, in the
    // interface's words; elsewhere it does not. A character chosen goes in at the cursor.
    void directionMarks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rightToLeftBox");
        QTest::addColumn<bool>("offered");
        QTest::newRow("English") << "en" << false << false;
        QTest::newRow("Persian") << "fa" << false << true;
        QTest::newRow("English, a right-to-left box") << "en" << true << true;
    }

    void directionMarks()
    {
        QFETCH(QString, language);
        QFETCH(bool, rightToLeftBox);
        QFETCH(bool, offered);
        UseToolkitLanguage(language);
        QLineEdit box(QStringLiteral("ab"));
        if (rightToLeftBox)
            box.setLayoutDirection(Qt::RightToLeft);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setCursorPosition(1);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), box.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&box, &click);
        QTRY_VERIFY(shownMenu());
        const QString title =
            QCoreApplication::translate("QUnicodeControlCharacterMenu", "Insert Unicode control character");
        if (language == QLatin1String("fa"))
            QVERIFY(title != QLatin1String("Insert Unicode control character")); // translated
        QMenu *marks = nullptr;
        for (QAction *a : shownMenu()->actions()) {
            if (a->menu() && a->text() == title)
                marks = a->menu();
        }
        QCOMPARE(bool(marks), offered);
        if (!marks)
            return;
        QCOMPARE(marks->actions().size(), 14);
        QAction *rlm = marks->actions().at(1);
        QCOMPARE(rlm->text(),
                 QCoreApplication::translate("QUnicodeControlCharacterMenu", "RLM Right-to-left mark"));
        closeMenus();
        rlm->trigger();
        QCOMPARE(box.text(), QStringLiteral("a\u200Fb"));
    }

    // Text longer than a one-line box has room for is refused and said, by every road, not cut
    // to the box's length without a word: the room is what its length leaves, and a selection
    // the paste replaces adds to it.
    void longTextIsRefused_data()
    {
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selected"); // characters selected from the start
        QTest::addColumn<int>("pasted");   // characters of the clipboard's text
        QTest::addColumn<QString>("road"); // keys, menu, drop
        QTest::addColumn<int>("room");     // -1: put in
        QTest::newRow("100 KB into an empty box") << 32767 << QString() << 0 << 100000 << "keys" << 32767;
        QTest::newRow("100 KB by the menu") << 32767 << QString() << 0 << 100000 << "menu" << 32767;
        QTest::newRow("100 KB dropped") << 32767 << QString() << 0 << 100000 << "drop" << 32767;
        QTest::newRow("fits what is left") << 10 << "abcd" << 0 << 6 << "keys" << -1;
        QTest::newRow("one past what is left") << 10 << "abcd" << 0 << 7 << "keys" << 6;
        QTest::newRow("a selection makes room") << 10 << "abcd" << 2 << 8 << "keys" << -1;
    }

    void longTextIsRefused()
    {
        QFETCH(int, maxLength);
        QFETCH(QString, before);
        QFETCH(int, selected);
        QFETCH(int, pasted);
        QFETCH(QString, road);
        QFETCH(int, room);
        QLineEdit box(before);
        box.setMaxLength(maxLength);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setSelection(0, selected);
        if (selected == 0)
            box.end(false);
        const QString text(pasted, QLatin1Char('x'));
        // A drop ends as a move (the source then deletes the text) only when the box took it.
        Qt::DropAction ended = Qt::IgnoreAction;
        if (road == QLatin1String("drop")) {
            QMimeData dragged;
            dragged.setText(text);
            // As a text editor offers its selection: to copy or to move, a move proposed (Shift).
            const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
            QDragEnterEvent enter(QPoint(2, 2), offered, &dragged, Qt::LeftButton, Qt::ShiftModifier);
            QApplication::sendEvent(&box, &enter);
            QDropEvent drop(QPointF(2, 2), offered, &dragged, Qt::LeftButton, Qt::ShiftModifier);
            QCOMPARE(drop.proposedAction(), Qt::MoveAction);
            QApplication::sendEvent(&box, &drop);
            QVERIFY(drop.isAccepted());
            ended = drop.dropAction();
        } else {
            QGuiApplication::clipboard()->setText(text);
            if (road == QLatin1String("keys")) {
                QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
            } else {
                QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                        box.mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(&box, &click);
                QTRY_VERIFY(shownMenu());
                QAction *paste = item(shownMenu(), "edit-paste");
                closeMenus();
                paste->trigger();
            }
        }
        if (room < 0) {
            QTRY_COMPARE(box.text().size(), before.size() - selected + pasted);
            QCOMPARE(m_refusals.size(), 0);
            if (road == QLatin1String("drop"))
                QCOMPARE(ended, Qt::MoveAction);
            return;
        }
        if (road == QLatin1String("drop"))
            QCOMPARE(ended, Qt::CopyAction);
        QTRY_COMPARE(m_refusals.size(), 1);
        const PastedData::Refusal said = m_refusals.first();
        QCOMPARE(int(said.kind), int(PastedData::Refusal::BoxLength));
        QCOMPARE(said.size, qint64(pasted));
        QCOMPARE(said.bound, qint64(room));
        QCOMPARE(said.dropped, road == QLatin1String("drop"));
        QCOMPARE(box.text(), before);
    }

    // A box of several lines of the toolkit's takes a paste through the gate, within a card
    // side's bound: its own paste would take any size, and ask another program on the window's
    // thread.
    void boxesOfSeveralLines_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("road"); // keys, menu
        QTest::newRow("plain text, keys") << "plain"
                                          << "keys";
        QTest::newRow("plain text, menu") << "plain"
                                          << "menu";
        QTest::newRow("rich text, keys") << "rich"
                                         << "keys";
        QTest::newRow("rich text, menu") << "rich"
                                         << "menu";
    }

    void boxesOfSeveralLines()
    {
        QFETCH(QString, box);
        QFETCH(QString, road);
        std::unique_ptr<QAbstractScrollArea> edit;
        const auto text = [&] {
            auto *plain = qobject_cast<QPlainTextEdit *>(edit.get());
            return plain ? plain->toPlainText() : static_cast<QTextEdit *>(edit.get())->toPlainText();
        };
        if (box == QLatin1String("plain"))
            edit.reset(new QPlainTextEdit);
        else
            edit.reset(new QTextEdit);
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit.get()));
        edit->setFocus();
        const auto paste = [&] {
            if (road == QLatin1String("keys")) {
                QTest::keyClick(edit.get(), Qt::Key_V, Qt::ControlModifier);
                return;
            }
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(edit->viewport(), &click);
            QTRY_VERIFY(shownMenu());
            QAction *item = ::item(shownMenu(), "edit-paste");
            QVERIFY(item && item->isEnabled());
            closeMenus();
            item->trigger();
        };
        QGuiApplication::clipboard()->setText(QStringLiteral("apple"));
        paste();
        QTRY_COMPARE(text(), QStringLiteral("apple"));
        QGuiApplication::clipboard()->setText(QString(int(PasteLimits::MaxTextBytes) + 1, QLatin1Char('x')));
        paste();
        QTRY_COMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.first().kind), int(PastedData::Refusal::TextBytes));
        QCOMPARE(text(), QStringLiteral("apple"));
    }

    // A text an input method hands over at once (a dictation tool's) goes in as a paste of it
    // would: past a box's length or the side's bound it is refused and said, not cut; what typing
    // brings goes in as the toolkit puts it.
    void inputMethodCommits_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("committed"); // characters
        QTest::addColumn<int>("refusal");   // -1: none
        QTest::newRow("typed into a line") << "line" << 3 << -1;
        QTest::newRow("a paragraph into a line") << "line" << 2000 << -1;
        QTest::newRow("past a line's length") << "line" << 100000 << int(PastedData::Refusal::BoxLength);
        QTest::newRow("a paragraph into a box of lines") << "plain" << 2000 << -1;
        QTest::newRow("past the bound into a box of lines")
            << "plain" << int(PasteLimits::MaxTextBytes) + 1 << int(PastedData::Refusal::TextBytes);
    }

    void inputMethodCommits()
    {
        QFETCH(QString, box);
        QFETCH(int, committed);
        QFETCH(int, refusal);
        std::unique_ptr<QWidget> edit;
        if (box == QLatin1String("line"))
            edit = std::make_unique<QLineEdit>(QStringLiteral("ab"));
        else
            edit = std::make_unique<QPlainTextEdit>(QStringLiteral("ab"));
        if (auto *plain = qobject_cast<QPlainTextEdit *>(edit.get()))
            plain->moveCursor(QTextCursor::End);
        const auto text = [&] {
            auto *line = qobject_cast<QLineEdit *>(edit.get());
            return line ? line->text() : static_cast<QPlainTextEdit *>(edit.get())->toPlainText();
        };
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit.get()));
        edit->setFocus();
        QInputMethodEvent commit;
        commit.setCommitString(QString(committed, QLatin1Char('c')));
        QApplication::sendEvent(edit.get(), &commit);
        if (refusal < 0) {
            QCOMPARE(text(), QStringLiteral("ab") + QString(committed, QLatin1Char('c')));
            QCOMPARE(m_refusals.size(), 0);
            return;
        }
        QTRY_COMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.first().kind), refusal);
        QCOMPARE(text(), QStringLiteral("ab"));
    }

    // A box that reads within the bounds for itself (a card side's) keeps its own paste: the
    // gate hands it the clipboard's data as it is.
    void ownPasteIsKept()
    {
        OwnPasteBox edit;
        ForeignDataGate::readsForItself(&edit);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QGuiApplication::clipboard()->setText(QStringLiteral("pear"));
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.handed, QStringList{QStringLiteral("pear")});
        QVERIFY(ForeignDataGate::paste(&edit, QClipboard::Clipboard, 0));
        QCOMPARE(edit.handed, (QStringList{QStringLiteral("pear"), QStringLiteral("pear")}));
    }
};

QTEST_MAIN(TstForeignDataGate)
#include "tst_foreigndatagate.moc"
