#include "platform/widgets/acpribbon.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <malloc.h>

// What screen readers are told: labels by their words, without the invisible marks that keep
// pieces of a text in their direction or on one line; a key sink not at all.
class TstScreenReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InstallScreenReaderText(); }

    void labelsAreReadAsTheirWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("title in its own direction") << isolateDirection(QStringLiteral("What?")) << "What?";
        QTest::newRow("path kept on one line")
            << QStringLiteral("Put dd3.dat in ") + isolatePath(QStringLiteral("/opt/quendal/lib")) +
                   QStringLiteral(".")
            << "Put dd3.dat in /opt/quendal/lib.";
        QTest::newRow("time left to right")
            << isolateLeftToRight(QStringLiteral("0:05 / 1:10")) << "0:05 / 1:10";
        QTest::newRow("Persian with an English word")
            << QStringLiteral("کارت ") + isolateDirection(QStringLiteral("apple")) << "کارت apple";
        QTest::newRow("mnemonic") << "&Title && date"
                                  << "Title & date";
        QTest::newRow("rich text") << "<b>Bold</b> \u2066x\u2069"
                                   << "Bold x";
    }

    void labelsAreReadAsTheirWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        QWidget window;
        auto *label = new QLabel(&window);
        auto *box = new QLineEdit(&window);
        label->setBuddy(box);
        label->setText(text);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), spoken);
        // The text changes after the first question: the name follows.
        label->setText(text + QStringLiteral(" ") + isolateDirection(QStringLiteral("2")));
        QCOMPARE(iface->text(QAccessible::Name), spoken + QStringLiteral(" 2"));
        // The box it names still hears of it.
        const auto named = iface->relations(QAccessible::Labelled);
        QCOMPARE(named.size(), 1);
        QCOMPARE(named.at(0).first->object(), box);
    }

    // The ribbon paints its tabs and buttons itself: screen readers find each by its words, see
    // which tab is open and which button is disabled, and press them as a click does.
    void ribbonCommands()
    {
        ACPRibbon ribbon;
        ribbon.resize(600, ribbon.height());
        ribbon.AddTab(QStringLiteral("Home"), QStringLiteral("&Home"));
        ribbon.AddTab(QStringLiteral("Data"), QStringLiteral("Data"));
        ribbon.AddCat(QStringLiteral("Cards"), QStringLiteral("Home"), QStringLiteral("Cards"));
        ribbon.AddButton(QStringLiteral("Add"), QStringLiteral("Cards"), QStringLiteral("Add\r\nCard"));
        ribbon.AddButton(QStringLiteral("Edit"), QStringLiteral("Cards"), QStringLiteral("Edit"), QString(),
                         false, QStringLiteral("Edit the card shown"));
        ribbon.AddCat(QStringLiteral("Export"), QStringLiteral("Data"), QStringLiteral("Export"));
        ribbon.AddButton(QStringLiteral("MP3"), QStringLiteral("Export"),
                         isolateDirection(QStringLiteral("MP3")));
        ribbon.setCurrentTab(QStringLiteral("Home"));
        ribbon.setButtonEnabled(QStringLiteral("Edit"), false);
        ribbon.show();

        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(&ribbon);
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::ToolBar);
        const auto names = [&] {
            QStringList out;
            for (int i = 0; i < bar->childCount(); ++i)
                out << bar->child(i)->text(QAccessible::Name);
            return out;
        };
        QCOMPARE(names(), (QStringList{"Home", "Data", "Add Card", "Edit"}));
        QAccessibleInterface *home = bar->child(0);
        QCOMPARE(home->role(), QAccessible::PageTab);
        QVERIFY(home->state().selected);
        QCOMPARE(bar->indexOfChild(home), 0);
        QAccessibleInterface *edit = bar->child(3);
        QCOMPARE(edit->role(), QAccessible::Button);
        QVERIFY(edit->state().disabled);
        QCOMPARE(edit->text(QAccessible::Description), QStringLiteral("Edit the card shown"));
        QCOMPARE(edit->rect().size(), ribbon.buttonRect(QStringLiteral("Edit")).size());

        // A press is carried out after the screen reader has its answer: a command may open a
        // modal window, and the reader waits for the answer.
        const auto press = [](QAccessibleInterface *item) {
            item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        QSignalSpy clicks(&ribbon, &ACPRibbon::ButtonClick);
        press(bar->child(2));
        QCOMPARE(clicks.size(), 0);
        QTRY_COMPARE(clicks.size(), 1);
        QCOMPARE(clicks.at(0).at(0).toString(), QStringLiteral("Add"));
        press(edit);
        QTest::qWait(20);
        QCOMPARE(clicks.size(), 1);
        // Behind another window's modal dialog nothing is pressed.
        {
            QDialog message;
            message.setModal(true);
            message.show();
            QTRY_VERIFY(QApplication::activeModalWidget() == &message);
            press(bar->child(2));
            QTest::qWait(20);
            QCOMPARE(clicks.size(), 1);
        }

        QSignalSpy tabs(&ribbon, &ACPRibbon::TabClick);
        press(bar->child(1));
        QTRY_COMPARE(tabs.size(), 1);
        QCOMPARE(ribbon.currentTab(), QStringLiteral("Data"));
        QCOMPARE(names(), (QStringList{"Home", "Data", "MP3"}));
        QVERIFY(!home->state().selected);
        // A button of a tab not shown is not pressed.
        ribbon.pressButton(QStringLiteral("Add"));
        QCOMPARE(clicks.size(), 1);
    }

    // Below an open modal window no control acts, however it is reached: a screen reader's press,
    // toggle or edit, or a click or a key sent to it. The modal window and the menu it opens do
    // act, and every press is carried out after the screen reader has its answer.
    void nothingActsBelowAModalWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("push button") << "push";
        QTest::newRow("tool button") << "tool";
        QTest::newRow("check box") << "check";
    }
    void nothingActsBelowAModalWindow()
    {
        QFETCH(QString, kind);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QAbstractButton *button = nullptr;
        if (kind == QLatin1String("push"))
            button = new QPushButton(QStringLiteral("Press"), &window);
        else if (kind == QLatin1String("tool"))
            button = new QToolButton(&window);
        else
            button = new QCheckBox(QStringLiteral("Tick"), &window);
        button->setText(QStringLiteral("Press"));
        auto *box = new QLineEdit(QStringLiteral("kept"), &window);
        layout->addWidget(button);
        layout->addWidget(box);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int clicks = 0; // clicks and toggles
        connect(button, &QAbstractButton::clicked, &window, [&] { ++clicks; });
        connect(button, &QAbstractButton::toggled, &window, [&] { ++clicks; });
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(button);
        QVERIFY(control && control->actionInterface());
        const QString action = control->actionInterface()->actionNames().value(0);
        QVERIFY(!action.isEmpty());

        {
            QDialog question(&window);
            question.setModal(true);
            auto *answer = new QPushButton(QStringLiteral("OK"), &question);
            int answered = 0;
            connect(answer, &QPushButton::clicked, &question, [&] { ++answered; });
            question.show();
            QTRY_VERIFY(QApplication::activeModalWidget() == &question);
            QVERIFY(blockedByModal(button));
            QVERIFY(!blockedByModal(answer));

            control->actionInterface()->doAction(action);
            QTest::mouseClick(button, Qt::LeftButton);
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
            QTest::keyClick(box, Qt::Key_X);
            QAccessibleInterface *text = QAccessible::queryAccessibleInterface(box);
            QVERIFY(!text->editableTextInterface());
            QTest::qWait(250);
            QCOMPARE(clicks, 0);
            QVERIFY(!button->isChecked());
            QCOMPARE(box->text(), QStringLiteral("kept"));

            // The question's own button answers.
            QAccessible::queryAccessibleInterface(answer)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            QTRY_COMPARE(answered, 1);
            // A menu the question opens takes its clicks.
            QMenu menu(&question);
            QAction *item = menu.addAction(QStringLiteral("Item"));
            menu.popup(question.mapToGlobal(QPoint(0, 0)));
            QTRY_VERIFY(menu.isVisible());
            QVERIFY(!blockedByModal(&menu));
            QSignalSpy picked(item, &QAction::triggered);
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
            QTRY_COMPARE(picked.size(), 1);
        }

        // With the question gone the press acts, once the screen reader has its answer.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(!blockedByModal(button));
        control->actionInterface()->doAction(action);
        QCOMPARE(clicks, 0);
        QTRY_COMPARE(clicks, 1);
        QVERIFY(QAccessible::queryAccessibleInterface(box)->editableTextInterface());
    }

    // The parts of a control that are no objects of their own (the cells of a list, a tree or a
    // table, the tabs of a tab bar) do nothing below an open modal window either: neither their
    // press or toggle nor a selection made through the view. Without one, they act once the
    // screen reader has its answer, and their view finds them among its children.
    void partsActNotBelowAModalWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("list cell") << "list";
        QTest::newRow("tree cell") << "tree";
        QTest::newRow("table cell") << "table";
        QTest::newRow("table row selected") << "row";
        QTest::newRow("tab") << "tab";
    }
    void partsActNotBelowAModalWindow()
    {
        QFETCH(QString, kind);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *list = new QListWidget(&window);
        list->addItems({QStringLiteral("Birds"), QStringLiteral("Trees"), QStringLiteral("Stones")});
        auto *tree = new QTreeWidget(&window);
        tree->setHeaderHidden(true);
        for (const QString &name : {QStringLiteral("Verbs"), QStringLiteral("Nouns")})
            tree->addTopLevelItem(new QTreeWidgetItem(tree, {name}));
        auto *table = new QTableWidget(3, 2, &window);
        table->setSelectionBehavior(QAbstractItemView::SelectItems);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column)
                table->setItem(row, column, new QTableWidgetItem(QString::number(row * 2 + column)));
        }
        auto *tabs = new QTabBar(&window);
        tabs->addTab(QStringLiteral("Cards"));
        tabs->addTab(QStringLiteral("Groups"));
        for (QWidget *w : {static_cast<QWidget *>(list), static_cast<QWidget *>(tree),
                           static_cast<QWidget *>(table), static_cast<QWidget *>(tabs)})
            layout->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QWidget *control = kind == QLatin1String("list")   ? static_cast<QWidget *>(list)
                           : kind == QLatin1String("tree") ? static_cast<QWidget *>(tree)
                           : kind == QLatin1String("tab")  ? static_cast<QWidget *>(tabs)
                                                           : static_cast<QWidget *>(table);
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(control);
        QVERIFY(view);
        // The part acted on: the second row's first cell, the second tab.
        QAccessibleInterface *part = nullptr;
        if (kind == QLatin1String("tab"))
            part = view->child(1);
        else if (kind != QLatin1String("row"))
            part = view->tableInterface()->cellAt(1, 0);
        if (part) {
            QVERIFY(part->actionInterface());
            // A tree makes its cells' interfaces anew at each question: the cell found is alike.
            const int index = view->indexOfChild(part);
            QVERIFY(index >= 0);
            QCOMPARE(view->child(index)->text(QAccessible::Name), part->text(QAccessible::Name));
        }
        const auto act = [&] {
            if (part) {
                part->actionInterface()->doAction(part->actionInterface()->actionNames().value(0));
                return;
            }
            QAccessibleTableInterface *rows = view->tableInterface();
            QVERIFY(rows);
            rows->selectRow(1);
        };
        const auto acted = [&] {
            if (kind == QLatin1String("list"))
                return list->item(1)->isSelected();
            if (kind == QLatin1String("tree"))
                return tree->topLevelItem(1)->isSelected();
            if (kind == QLatin1String("tab"))
                return tabs->currentIndex() == 1;
            if (kind == QLatin1String("row"))
                return table->item(1, 0)->isSelected() && table->item(1, 1)->isSelected();
            return table->item(1, 0)->isSelected();
        };
        QVERIFY(!acted());

        {
            QDialog question(&window);
            question.setModal(true);
            question.show();
            QTRY_VERIFY(QApplication::activeModalWidget() == &question);
            QVERIFY(blockedByModal(control));
            act();
            QTest::qWait(250);
            QVERIFY(!acted());
        }

        QTRY_VERIFY(!QApplication::activeModalWidget());
        act();
        QTRY_VERIFY(acted());
    }

    // A cell is focused only while its view has the focus: the current item of a list that lost
    // the focus, or of a view out of sight, is not a second object said to be focused.
    void partsFocusedOnlyWithTheirView()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *list = new QListWidget(&window);
        list->addItems({QStringLiteral("Anna"), QStringLiteral("Bert")});
        auto *tree = new QTreeWidget(&window);
        tree->setHeaderHidden(true);
        tree->addTopLevelItem(new QTreeWidgetItem(tree, {QStringLiteral("..")}));
        auto *button = new QPushButton(QStringLiteral("New"), &window);
        for (QWidget *w :
             {static_cast<QWidget *>(list), static_cast<QWidget *>(tree), static_cast<QWidget *>(button)})
            layout->addWidget(w);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->setCurrentRow(1);
        tree->setCurrentItem(tree->topLevelItem(0));
        tree->setFocus();
        QTRY_VERIFY(tree->hasFocus());
        tree->hide();
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());

        QAccessibleInterface *item =
            QAccessible::queryAccessibleInterface(list)->tableInterface()->cellAt(1, 0);
        QAccessibleInterface *hidden =
            QAccessible::queryAccessibleInterface(tree)->tableInterface()->cellAt(0, 0);
        QVERIFY(item && hidden);
        QVERIFY(QAccessible::queryAccessibleInterface(button)->state().focused);
        QVERIFY(!item->state().focused);
        QVERIFY(!hidden->state().focused);
        QVERIFY(hidden->state().invisible);

        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QVERIFY(item->state().focused);
        QVERIFY(!QAccessible::queryAccessibleInterface(button)->state().focused);
    }

    // A screen reader's action on an item (its "Toggle") chooses it as a click does: in a list of
    // one choice it becomes the current item and the only one selected, also when it was chosen
    // already; in a tree it is the cell's own row that is chosen, also below another row.
    void cellActionChoosesAsAClick_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("another list item") << "list"
                                           << "Stones";
        QTest::newRow("the chosen list item") << "list"
                                              << "Birds";
        QTest::newRow("nested tree cell") << "tree"
                                          << "Nouns/Cities";
        QTest::newRow("top tree cell") << "tree"
                                       << "Nouns";
    }
    void cellActionChoosesAsAClick()
    {
        QFETCH(QString, kind);
        QFETCH(QString, chosen);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QAbstractItemView *view = nullptr;
        QAccessibleInterface *cell = nullptr;
        const auto chosenNow = [&] {
            QStringList names;
            for (const QModelIndex &index : view->selectionModel()->selectedIndexes()) {
                QString name = index.data().toString();
                if (index.parent().isValid())
                    name.prepend(index.parent().data().toString() + QLatin1Char('/'));
                names << name;
            }
            const QModelIndex current = view->currentIndex();
            QString name = current.data().toString();
            if (current.parent().isValid())
                name.prepend(current.parent().data().toString() + QLatin1Char('/'));
            return names.join(QLatin1Char(',')) + QLatin1String(" current ") + name;
        };
        if (kind == QLatin1String("list")) {
            auto *list = new QListWidget(&window);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->addItems({QStringLiteral("Birds"), QStringLiteral("Trees"), QStringLiteral("Stones")});
            list->setCurrentRow(0);
            view = list;
        } else {
            auto *tree = new QTreeWidget(&window);
            tree->setHeaderHidden(true);
            for (const QString &name : {QStringLiteral("Verbs"), QStringLiteral("Nouns")}) {
                auto *top = new QTreeWidgetItem(tree, {name});
                for (const QString &below : {QStringLiteral("Go"), QStringLiteral("Cities")})
                    new QTreeWidgetItem(top, {below});
            }
            tree->expandAll();
            tree->setCurrentItem(tree->topLevelItem(0));
            view = tree;
        }
        layout->addWidget(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The cell as a screen reader finds it: by its name among the view's children.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
        const QString name = chosen.section(QLatin1Char('/'), -1);
        const QString above = chosen.section(QLatin1Char('/'), 0, -2);
        for (int i = 0, seenAbove = above.isEmpty(); i < iface->childCount() && !cell; ++i) {
            QAccessibleInterface *child = iface->child(i);
            const QString text = child ? child->text(QAccessible::Name) : QString();
            if (text == above)
                seenAbove = true;
            else if (seenAbove && text == name)
                cell = child;
        }
        QVERIFY(cell && cell->actionInterface());
        QCOMPARE(cell->actionInterface()->actionNames().value(0), QAccessibleActionInterface::toggleAction());
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(chosenNow(), chosen + QLatin1String(" current ") + chosen);
    }

    // A tree makes its cells' interfaces anew at each question. The screen reader finds the same
    // cell by the same object however often it asks, and what is kept for it stays within a bound.
    void treeCellsAskedOftenStayBounded()
    {
        QTreeWidget tree;
        tree.setHeaderHidden(true);
        for (const QString &name :
             {QStringLiteral("Verbs"), QStringLiteral("Nouns"), QStringLiteral("Cities")})
            tree.addTopLevelItem(new QTreeWidgetItem(&tree, {name}));
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&tree);
        const int children = view->childCount();
        QVERIFY(children >= 3);
        const auto ask = [&](int times) {
            QSet<QAccessible::Id> seen;
            for (int i = 0; i < times; ++i) {
                QAccessibleInterface *cell = view->child(i % children);
                QVERIFY(cell);
                seen.insert(QAccessible::uniqueId(cell));
                cell->text(QAccessible::Name);
            }
            QVERIFY2(seen.size() <= children, qPrintable(QString::number(seen.size())));
        };
        ask(children * 4);
        QAccessibleInterface *first = view->child(children - 1);
        QCOMPARE(view->child(children - 1), first);
        QCOMPARE(first->text(QAccessible::Name), QStringLiteral("Cities"));
        QCOMPARE(view->indexOfChild(first), children - 1);
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer holds freed memory back for a while: only the objects are counted there.
        ask(1000);
#else
        // What the program holds: a hundred thousand questions leave no more than a few pages.
        const size_t before = mallinfo2().uordblks;
        ask(100000);
        const size_t after = mallinfo2().uordblks;
        QVERIFY2(after < before + 256 * 1024, qPrintable(QString::number(qint64(after - before))));
#endif
        QCOMPARE(first->text(QAccessible::Name), QStringLiteral("Cities"));
    }

    // Windows are read as what they are: a main window as a frame named by its title, minimised
    // too (as it is while the add window is open), a dialog as a dialog in its modal state, a
    // message that warns as an alert.
    void windowsReadAsWhatTheyAre()
    {
        QWidget main(nullptr, Qt::Window);
        main.setWindowTitle(QStringLiteral("Main"));
        main.show();
        QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(&main);
        QCOMPARE(frame->role(), QAccessible::Window);
        QVERIFY(!frame->state().modal);
        QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Main"));
        main.showMinimized();
        QVERIFY(main.isMinimized());
        QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Main"));
        main.setAccessibleName(QStringLiteral("Named"));
        QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Named"));
        main.setAccessibleName(QString());
        main.showNormal();
        QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Main"));

        QDialog question(&main);
        question.setModal(true);
        question.show();
        QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(&question);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QVERIFY(dialog->state().modal);

        QDialog tools(&main);
        tools.show();
        QVERIFY(!QAccessible::queryAccessibleInterface(&tools)->state().modal);

        QDialog warning(&main);
        readAsAlert(&warning);
        warning.setModal(true);
        warning.show();
        QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(&warning);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QVERIFY(alert->state().modal);
        // A control inside a window keeps its own role.
        auto *inside = new QWidget(&main);
        QCOMPARE(QAccessible::queryAccessibleInterface(inside)->role(), QAccessible::Client);
    }

    // A name or a tooltip given to a label is read without the marks too; a picture stays one.
    void namesTooltipsAndPictures()
    {
        QLabel label;
        label.setAccessibleName(isolateDirection(QStringLiteral("Card title")));
        label.setToolTip(isolatePath(QStringLiteral("/a/b")));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&label);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Card title"));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("/a/b"));

        QLabel picture;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        picture.setPixmap(pixmap);
        QAccessibleInterface *image = QAccessible::queryAccessibleInterface(&picture);
        QCOMPARE(image->role(), QAccessible::Graphic);
        QVERIFY(image->imageInterface());
        QCOMPARE(image->imageInterface()->imageSize(), QSize(16, 16));
    }

    // The keyboard's road through the ribbon: F10 or a lone Alt enters at the open tab, the arrows
    // move along the tabs (mirrored right to left) and down to the buttons in the order drawn,
    // Enter presses, Esc leaves to the control that had the focus; a screen reader hears each
    // step. The controls laid on the ribbon are read with it.
    void ribbonKeyboardRoad_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    void ribbonKeyboardRoad()
    {
        QFETCH(bool, rightToLeft);
        QWidget window;
        window.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        auto *ribbon = new ACPRibbon(&window);
        ribbon->setGeometry(0, 0, 700, ribbon->height());
        ribbon->AddTab(QStringLiteral("Close"), QStringLiteral("^"));
        ribbon->setTabName(QStringLiteral("Close"), QStringLiteral("Collapse the ribbon"));
        ribbon->AddTab(QStringLiteral("Home"), QStringLiteral("Home"));
        ribbon->AddTab(QStringLiteral("Data"), QStringLiteral("Data"));
        ribbon->AddCat(QStringLiteral("Cards"), QStringLiteral("Home"), QStringLiteral("Cards"));
        ribbon->AddCat(QStringLiteral("Help"), QStringLiteral("Home"), QStringLiteral("Help"));
        ribbon->AddCat(QStringLiteral("Misc"), QStringLiteral("Home"), QStringLiteral("Misc"));
        // Appended first, drawn last: its category stands after the others.
        ribbon->AddButton(QStringLiteral("Help"), QStringLiteral("Misc"), QStringLiteral("Help"));
        ribbon->AddButton(QStringLiteral("Add"), QStringLiteral("Cards"), QStringLiteral("Add"));
        ribbon->AddButton(QStringLiteral("List"), QStringLiteral("Help"), QStringLiteral("List"));
        ribbon->setCurrentTab(QStringLiteral("Home"));
        auto *setName = new QLabel(QStringLiteral("Words"), ribbon);
        setName->setGeometry(600, 2, 80, 18);
        auto *box = new QLineEdit(&window);
        box->setGeometry(0, 130, 100, 24);
        window.resize(700, 160);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QSignalSpy clicks(ribbon, &ACPRibbon::ButtonClick);

        QCOMPARE(ribbon->shownButtonIds(), (QStringList{"Add", "List", "Help"}));
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(ribbon);
        QStringList read;
        for (int i = 0; i < bar->childCount(); ++i)
            read << bar->child(i)->text(QAccessible::Name);
        QCOMPARE(read, (QStringList{"Collapse the ribbon", "Home", "Data", "Words", "Add", "List", "Help"}));

        QTest::keyClick(box, Qt::Key_F10);
        QVERIFY(ribbon->hasFocus());
        QCOMPARE(ribbon->keyboardItem(), QStringLiteral("Home"));
        QVERIFY(bar->focusChild());
        QCOMPARE(bar->focusChild()->text(QAccessible::Name), QStringLiteral("Home"));
        const Qt::Key forward = rightToLeft ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key back = rightToLeft ? Qt::Key_Right : Qt::Key_Left;
        QTest::keyClick(ribbon, forward);
        QCOMPARE(ribbon->keyboardItem(), QStringLiteral("Data"));
        QTest::keyClick(ribbon, forward); // round to the first tab
        QCOMPARE(ribbon->keyboardItem(), QStringLiteral("Close"));
        QTest::keyClick(ribbon, back);
        QTest::keyClick(ribbon, back);
        QCOMPARE(ribbon->keyboardItem(), QStringLiteral("Home"));
        QTest::keyClick(ribbon, Qt::Key_Down);
        QVERIFY(!ribbon->keyboardOnTab());
        QCOMPARE(ribbon->keyboardItem(), QStringLiteral("Add"));
        QTest::keyClick(ribbon, forward);
        QTest::keyClick(ribbon, forward);
        QCOMPARE(ribbon->keyboardItem(), QStringLiteral("Help"));
        QVERIFY(bar->focusChild()->state().focused);
        QCOMPARE(bar->focusChild()->text(QAccessible::Name), QStringLiteral("Help"));
        QTest::keyClick(ribbon, Qt::Key_Return);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.at(0).at(0).toString(), QStringLiteral("Help"));
        QVERIFY(box->hasFocus()); // the command runs with the focus back where it was

        // Enter on a tab opens it and stays; Esc leaves.
        QTest::keyClick(box, Qt::Key_F10);
        QTest::keyClick(ribbon, forward);
        QTest::keyClick(ribbon, Qt::Key_Space);
        QCOMPARE(ribbon->currentTab(), QStringLiteral("Data"));
        QVERIFY(ribbon->hasFocus());
        QTest::keyClick(ribbon, Qt::Key_Escape);
        QVERIFY(box->hasFocus());
        QCOMPARE(ribbon->keyboardItem(), QString());

        // A lone Alt enters and leaves; Alt with another key is someone else's.
        QTest::keyPress(box, Qt::Key_Alt);
        QTest::keyRelease(box, Qt::Key_Alt);
        QVERIFY(ribbon->hasFocus());
        QTest::keyPress(ribbon, Qt::Key_Alt);
        QTest::keyRelease(ribbon, Qt::Key_Alt);
        QVERIFY(box->hasFocus());
        QTest::keyPress(box, Qt::Key_Alt);
        QTest::keyClick(box, Qt::Key_X, Qt::AltModifier);
        QTest::keyRelease(box, Qt::Key_Alt);
        QVERIFY(box->hasFocus());
        QCOMPARE(clicks.size(), 1);
    }

    // What a control is named: a button by its words without the symbols beside them, by its
    // label or its tooltip where it shows none; a list box by its label, its entry being its
    // value; a number shown alone with what it counts.
    void controlsNamedInWords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("menu button") << "button"
                                     << "&Add \u25BE"
                                     << "Add sets"
                                     << ""
                                     << "Add";
        QTest::newRow("dots and tooltip") << "button"
                                          << "..."
                                          << "Change Delays"
                                          << ""
                                          << "Change Delays";
        QTest::newRow("dots and label") << "button"
                                        << "..."
                                        << ""
                                        << "&Text colour:"
                                        << "Text colour";
        QTest::newRow("arrow") << "button"
                               << ">"
                               << "Group List"
                               << ""
                               << "Group List";
        QTest::newRow("lone letter") << "button"
                                     << "A"
                                     << "Colour the Text"
                                     << ""
                                     << "Colour the Text";
        QTest::newRow("words, tooltip describes") << "button"
                                                  << "&Delete"
                                                  << "Delete the user"
                                                  << ""
                                                  << "Delete";
        QTest::newRow("list box") << "combo"
                                  << "9"
                                  << ""
                                  << "Font &size:"
                                  << "Font size:";
        QTest::newRow("counter") << "label"
                                 << "12"
                                 << "Passed"
                                 << ""
                                 << "Passed: 12";
    }

    void controlsNamedInWords()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        QFETCH(QString, tip);
        QFETCH(QString, label);
        QFETCH(QString, name);
        QWidget window;
        QWidget *control = nullptr;
        if (kind == QLatin1String("button")) {
            auto *button = new QPushButton(shown, &window);
            button->setToolTip(tip);
            control = button;
        } else if (kind == QLatin1String("combo")) {
            auto *box = new QComboBox(&window);
            box->addItems({QStringLiteral("8"), shown});
            box->setCurrentIndex(1);
            control = box;
        } else {
            auto *counter = new QLabel(shown, &window);
            counter->setToolTip(tip);
            control = counter;
        }
        if (!label.isEmpty())
            (new QLabel(label, &window))->setBuddy(control);
        nameInWords(control);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        QCOMPARE(iface->text(QAccessible::Name), name);
        if (kind == QLatin1String("combo"))
            QCOMPARE(iface->text(QAccessible::Value), shown);
        if (kind == QLatin1String("button") && !tip.isEmpty() && name != tip)
            QCOMPARE(iface->text(QAccessible::Description), tip);
    }

    // A label that answers a click takes the focus, is read as the button it acts as (or as a link,
    // a line of text that opens a web page), and Space clicks it, as does a screen reader's press,
    // its first action.
    void pressableLabelTakesKeys_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addColumn<int>("role");
        QTest::newRow("button") << false << int(QAccessible::Button);
        QTest::newRow("link") << true << int(QAccessible::Link);
    }
    void pressableLabelTakesKeys()
    {
        QFETCH(bool, link);
        QFETCH(int, role);
        QWidget window;
        auto *colour = new QLabel(link ? QStringLiteral("Version 2.0") : QStringLiteral("..."), &window);
        if (!link)
            colour->setCursor(Qt::PointingHandCursor);
        int clicks = 0;
        struct Click : QObject
        {
            int *count;
            explicit Click(int *c) : count(c) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::MouseButtonRelease)
                    ++*count;
                return false;
            }
        } click(&clicks);
        colour->installEventFilter(&click);
        pressableLabel(colour, link ? PressedAs::Link : PressedAs::Button);
        QVERIFY(colour->focusPolicy() & Qt::TabFocus);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(colour);
        QCOMPARE(int(iface->role()), role);
        QTest::keyClick(colour, Qt::Key_Space);
        QTest::keyClick(colour, Qt::Key_Return);
        QTest::keyClick(colour, Qt::Key_A);
        QCOMPARE(clicks, 2);
        QVERIFY(iface->actionInterface());
        const QStringList actions = iface->actionInterface()->actionNames();
        QCOMPARE(actions.value(0), QAccessibleActionInterface::pressAction());
        iface->actionInterface()->doAction(actions.constFirst());
        QTRY_COMPARE(clicks, 3);
    }

    // A key sink is nothing to a screen reader, also when it was asked about before it was hidden.
    void keySinkIsHidden()
    {
        QWidget window;
        auto *sink = new QLineEdit(QStringLiteral("Text1"), &window);
        QVERIFY(QAccessible::queryAccessibleInterface(sink)->textInterface());
        hideFromScreenReaders(sink);
        window.show();
        sink->setFocus();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(sink);
        QVERIFY(iface);
        QVERIFY(iface->state().invisible);
        QVERIFY(!iface->state().focused);
        QVERIFY(!iface->textInterface());
        QVERIFY(!iface->actionInterface());
        QCOMPARE(iface->text(QAccessible::Name), QString());
        QCOMPARE(iface->text(QAccessible::Value), QString());
        QCOMPARE(iface->childCount(), 0);
    }

    // A name edited in place is read as a part of its list, from the list down and from the
    // editor up, while it is open, and is gone from the list once it closes.
    void openItemEditorIsPartOfItsList()
    {
        QListWidget list;
        list.addItems({QStringLiteral("Fruit"), QStringLiteral("Colours")});
        for (int row = 0; row < list.count(); ++row)
            list.item(row)->setFlags(list.item(row)->flags() | Qt::ItemIsEditable);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&list);
        const int items = view->childCount();

        list.setCurrentRow(1);
        list.editItem(list.item(1));
        QWidget *editor = list.indexWidget(list.currentIndex());
        QVERIFY(editor);
        QCOMPARE(view->childCount(), items + 1);
        QAccessibleInterface *last = view->child(items);
        QVERIFY(last);
        QCOMPARE(last->object(), editor);
        QCOMPARE(view->indexOfChild(last), items);
        QCOMPARE(last->parent()->object(), &list);

        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!list.indexWidget(list.currentIndex()));
        QCOMPARE(view->childCount(), items);
    }
};

QTEST_MAIN(TstScreenReader)
#include "tst_screenreader.moc"
#include "support/hangguard.h"
