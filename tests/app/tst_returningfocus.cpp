// Where the focus goes in the study view when a window over it closes, by every way it closes:
// the study keys work at once (Tab opens side B, Enter says "I know" and the answer is recorded),
// and a screen reader is told of a control it can name (never the key sink it cannot read, nor a
// line of status text). The windows are the program's own, shown and closed as a user closes
// them; the desktop's giving the activation back is played by the test.
#include "support_programwindows.h"

#include "app/wiring.h"
#include "authoring/frmadd.h"
#include "cardview/cardbutton.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frminputbox.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/serialdate.h"
#include "library/usersettings.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "study/quendal.h"
#include "support/hangguard.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
void addDueCard(int number)
{
    Database::insert(
        QStringLiteral("INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,qnrtext,"
                       "ansrtext,boxnumber,nextaskdate,disabled,flashmod) VALUES(?,?,?,?,?,?,?,?,?,?,?)"),
        {appState().UserId(), appState().LibraryId(), number, QString(16, QChar(u'A' + number)),
         QStringLiteral("card %1").arg(number), QStringLiteral("word %1").arg(number),
         QStringLiteral("meaning %1").arg(number), 1, SerialDate::now() - 1, 0, 1});
}

int scalar(const char *sql)
{
    return Database::scalar(QLatin1String(sql)).toInt();
}

// The part of the active window the accessibility layer gives a screen reader as focused.
QAccessibleInterface *toldFocus()
{
    QWidget *window = QApplication::activeWindow();
    QAccessibleInterface *shown = window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    return shown ? shown->focusChild() : nullptr;
}

// What a screen reader makes of the focus it is given: empty when it is a control it names,
// shown and focused; else what is wrong.
QString unnamedFocus()
{
    QAccessibleInterface *iface = toldFocus();
    if (!iface || !iface->isValid())
        return QStringLiteral("no focus");
    auto *control = qobject_cast<QWidget *>(iface->object());
    const QString name = control ? control->objectName() : QStringLiteral("a part");
    if (iface->state().invisible)
        return QStringLiteral("%1 is hidden from screen readers").arg(name);
    if (!iface->state().focused)
        return QStringLiteral("%1 is not said to be focused").arg(name);
    if (control && !QRect(control->mapTo(control->window(), QPoint()), control->size())
                        .intersects(control->window()->rect()))
        return QStringLiteral("%1 is out of sight").arg(name);
    switch (iface->role()) {
    case QAccessible::StaticText:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Window:
    case QAccessible::Dialog:
        return QStringLiteral("%1 is no control").arg(name);
    default:
        break;
    }
    if (spokenText(iface->text(QAccessible::Name)).trimmed().isEmpty())
        return QStringLiteral("%1 has no name").arg(name);
    return QString();
}

// The timers of the test that answer windows as they come up: stopped after each test.
QObject *&answerers()
{
    static QObject *owner = nullptr;
    return owner;
}

// Answers the next modal window of type Window with action once it is up and active, as the
// desktop makes a new window.
template <typename Window> void whenUp(const std::function<void(Window *)> &action)
{
    auto *timer = new QTimer(answerers());
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto *w = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (!w)
            return;
        if (QApplication::activeWindow() != w) {
            QApplication::setActiveWindow(w);
            return;
        }
        timer->deleteLater();
        timer->stop();
        action(w);
    });
    timer->start(20);
}

// The controls a screen reader was told the focus went to, last last. The toolkit tells only
// while a screen reader may listen: on a desktop with its accessibility bus (the run of
// tst_returningfocus_a11y), not on the offscreen platform.
QList<QPointer<QObject>> &heard()
{
    static QList<QPointer<QObject>> objects;
    return objects;
}

// Whether the screen reader was told last of the control the accessibility layer gives as
// focused, where it listens.
bool focusHeard()
{
    if (!QAccessible::isActive())
        return true;
    QAccessibleInterface *focus = toldFocus();
    return focus && !heard().isEmpty() && heard().constLast() == focus->object();
}

// What a desktop does once a window closes: the window below takes the activation back. The
// program has its turn before the user's next key comes in.
void activationComesBack(QWidget &main)
{
    QTRY_VERIFY(!QApplication::activeModalWidget());
    if (QApplication::activeWindow() != &main)
        QApplication::setActiveWindow(&main);
    QCoreApplication::processEvents();
}

// The keys of the study road, each to where the focus stands as the user presses it: Tab opens
// side B, Enter says "I know". The answer is recorded and the card goes up to box 2.
void answerKnownByKeys()
{
    const int answers = scalar("SELECT count(*) FROM flashcardhistory");
    const int inBox2 = scalar("SELECT count(*) FROM flashcard WHERE boxnumber=2");
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(scalar("SELECT count(*) FROM flashcardhistory"), answers + 1);
    QCOMPARE(scalar("SELECT count(*) FROM flashcard WHERE boxnumber=2"), inBox2 + 1);
}

// Chooses the menu items of a menu opened from the keyboard, one mnemonic letter a level, as
// the user types them once the menu is up.
void chooseInMenus(const QList<Qt::Key> &letters)
{
    auto *timer = new QTimer(answerers());
    auto next = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, letters, next] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        if (*next > 0 && menu->property("chosenAt").toLongLong() == *next)
            return; // the level the last letter chose from, not yet gone
        QTest::keyClick(menu, letters.at(*next));
        menu->setProperty("chosenAt", qlonglong(++*next));
        if (*next == letters.size()) {
            timer->deleteLater();
            timer->stop();
        }
    });
    timer->start(20);
}
} // namespace

class TstReturningFocus : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    std::unique_ptr<ProgramWindowsFixture> m_fx;
    std::unique_ptr<QWidget> m_main;
    Quendal *m_view = nullptr;

    // The study view hosted in a main window, on one of cards due cards (none: the view says so).
    void study(int cards, bool inMainWindow = true)
    {
        m_data = std::make_unique<TestDataFolder>();
        m_data->addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
        wireProgram();
        UserSettings::load();
        for (int n = 1; n <= cards; ++n)
            addDueCard(n);
        hostView(inMainWindow);
        QVERIFY(m_view);
    }

    // The study view in the program's main window, which the add window puts aside while it is
    // open and brings back as it closes; or hosted in a plain window, as the view's own start
    // asks its first question before the main window has it.
    void hostView(bool inMainWindow = true)
    {
        if (!inMainWindow) {
            m_main = std::make_unique<QWidget>();
            m_view = new Quendal(m_main.get());
            appState().hostedView = m_view;
            m_main->resize(900, 640);
            m_view->resize(900, 640);
            m_main->show();
            QApplication::setActiveWindow(m_main.get());
            return;
        }
        auto *main = new FrmMain;
        m_main.reset(main);
        main->resize(900, 640);
        main->show();
        QApplication::setActiveWindow(main);
        main->LoadQuendal();
        QTRY_VERIFY(qobject_cast<Quendal *>(main->a()));
        m_view = static_cast<Quendal *>(main->a());
    }

    // A card on show, side B covered, the study keys in the view's key sink.
    void cardOnShow()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_view->CardShown(), HangGuardMs);
        QApplication::setActiveWindow(m_main.get()); // as the desktop does after the view's pause
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_view->TxtKeyPress));
    }

    // Back in the study view after a window closed: a screen reader is told of a control of the
    // view it names, and the study keys work from where the focus stands.
    void studyGoesOn()
    {
        activationComesBack(*m_main);
        QTRY_VERIFY2(unnamedFocus().isEmpty(), qPrintable(unnamedFocus()));
        QVERIFY(m_view->isAncestorOf(qobject_cast<QWidget *>(toldFocus()->object())));
        QTRY_VERIFY(focusHeard());
        answerKnownByKeys();
    }

    // The add window over the study view, active, with a card typed or not.
    FrmAdd *openAdd(bool typed)
    {
        m_view->ribbonCommand(QStringLiteral("key:Insert"));
        FrmAdd *add = FrmAdd::instance();
        if (!add || !add->isVisible())
            return nullptr;
        QApplication::setActiveWindow(add);
        if (typed) {
            add->flashCard(1)->RTBHwnd()->insertPlainText(QStringLiteral("pear"));
            add->TxtTitle->setText(QStringLiteral("pear"));
        }
        return add;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QAccessible::installUpdateHandler([](QAccessibleEvent *e) {
            if (e->type() == QAccessible::Focus)
                heard().append(e->object());
        });
        if (qEnvironmentVariableIsSet("QUENDAL_ACCESSIBILITY_BUS"))
            QVERIFY2(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000),
                     "the toolkit found no accessibility bus");
    }

    void init() { answerers() = new QObject(qApp); }

    void cleanup()
    {
        delete answerers();
        answerers() = nullptr;
        Prompt::clear();
        if (FrmAdd *add = FrmAdd::instance())
            delete add;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w != m_main.get())
                w->hide();
        }
        m_view = nullptr;
        m_main.reset();
        m_data.reset();
        m_fx.reset();
    }

    // The windows that open over a card on show, each left by each of its ways.
    void afterAWindowOverACard_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("add window, Exit") << "exit";
        QTest::newRow("add window, Escape") << "escape";
        QTest::newRow("add window, close box") << "close box";
        QTest::newRow("add window, card typed, Exit, Yes") << "yes";
        QTest::newRow("add window, card typed, Exit, No") << "no";
        QTest::newRow("add window, card typed, Escape, No") << "escape no";
        QTest::newRow("add window, card typed, close box, No") << "close box no";
        QTest::newRow("add window, card typed, Exit, Cancel, Exit, No") << "cancel";
        QTest::newRow("add window, card typed, Exit, Escape to the question, Exit, No") << "question escape";
        QTest::newRow("card title box, Escape") << "title escape";
        QTest::newRow("card title box, close box") << "title close box";
        QTest::newRow("card saved by Ctrl+S, title box, Escape") << "title escape ctrl+s";
        QTest::newRow("card saved by Ctrl+S, title box, Return") << "title return ctrl+s";
        // A first line with "??" asks no title: no window opens.
        QTest::newRow("card saved by Ctrl+S, no title asked") << "title none ctrl+s";
    }
    void afterAWindowOverACard()
    {
        QFETCH(QString, window);
        study(3);
        QVERIFY(m_view);
        cardOnShow();

        if (window.startsWith(QLatin1String("title"))) {
            FlashCard *card = m_view->FlashCard1;
            card->setLocked(false);
            m_view->SetFocus2();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(card->RTBHwnd()));
            const bool asked = !window.startsWith(QLatin1String("title none"));
            QTest::keyClicks(card->RTBHwnd(), asked ? QStringLiteral("a new word") : QStringLiteral("?? "));
            if (window.startsWith(QLatin1String("title escape")))
                whenUp<FrmInputBox>([](FrmInputBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
            else if (window.startsWith(QLatin1String("title return")))
                whenUp<FrmInputBox>([](FrmInputBox *box) {
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box,
                                    Qt::Key_Return);
                });
            else if (asked)
                whenUp<FrmInputBox>([](FrmInputBox *box) { box->close(); });
            if (window.endsWith(QLatin1String("ctrl+s")))
                QTest::keyClick(card->RTBHwnd(), Qt::Key_S, Qt::ControlModifier);
            else
                card->CmdSave_Click();
            QTRY_VERIFY(card->Locked());
            if (window.startsWith(QLatin1String("title return")))
                QTRY_VERIFY(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE title LIKE 'a new word%'"))
                                .toInt() == 1);
        } else {
            const bool typed = window != QLatin1String("exit") && window != QLatin1String("escape") &&
                               window != QLatin1String("close box");
            QPointer<FrmAdd> add = openAdd(typed);
            QVERIFY(add);
            const auto answer = [](QPushButton *FrmMsgBox::*button) {
                whenUp<FrmMsgBox>([button](FrmMsgBox *box) { (box->*button)->click(); });
            };
            if (window == QLatin1String("cancel") || window == QLatin1String("question escape")) {
                // The question goes and the add window stays: a screen reader is told of one of
                // its controls, which the keys reach.
                if (window == QLatin1String("cancel"))
                    answer(&FrmMsgBox::CmdCancel);
                else
                    whenUp<FrmMsgBox>([](FrmMsgBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
                add->CmdExit->click();
                QVERIFY(add && add->isVisible());
                if (QApplication::activeWindow() != add)
                    QApplication::setActiveWindow(add);
                QTRY_VERIFY2(unnamedFocus().isEmpty(), qPrintable(unnamedFocus()));
                QVERIFY(add->isAncestorOf(qobject_cast<QWidget *>(toldFocus()->object())));
                QTRY_VERIFY(focusHeard());
            }
            if (typed)
                answer(window == QLatin1String("yes") ? &FrmMsgBox::CmdYes : &FrmMsgBox::CmdNo);
            if (window.startsWith(QLatin1String("escape")))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (window.startsWith(QLatin1String("close box")))
                add->close();
            else
                add->CmdExit->click();
            QTRY_VERIFY(!add || !add->isVisible());
            if (window == QLatin1String("yes"))
                QCOMPARE(scalar("SELECT count(*) FROM flashcard"), 4);
        }
        if (window.startsWith(QLatin1String("title none"))) {
            // No window closed: the view's own focus, on its key sink, takes the study keys.
            QCoreApplication::processEvents();
            answerKnownByKeys();
            return;
        }
        studyGoesOn();
    }

    // A file window opened from a menu of the add window, over the study view, closed without a
    // file: the add window takes the focus back on a control a screen reader names, where Tab
    // and the keys go on; once the add window is left, the study road goes on.
    void afterAFileWindowInTheAddWindow_data()
    {
        QTest::addColumn<QString>("medium");
        QTest::newRow("picture") << "picture";
        QTest::newRow("audio") << "audio";
    }
    void afterAFileWindowInTheAddWindow()
    {
        QFETCH(QString, medium);
        study(2);
        QVERIFY(m_view);
        cardOnShow();
        QPointer<FrmAdd> add = openAdd(false);
        QVERIFY(add);
        FlashCard *side = add->flashCard(1);
        CardButton *button = medium == QLatin1String("audio") ? side->CmdAddAudio : side->CmdImage2;
        button->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(button));
        // Audio Options, Add Audio to Flashcard, Audio File; Add to FlashCard, Image File.
        chooseInMenus(medium == QLatin1String("audio") ? QList<Qt::Key>{Qt::Key_F, Qt::Key_F}
                                                       : QList<Qt::Key>{Qt::Key_F});
        bool fileWindow = false;
        whenUp<QFileDialog>([&fileWindow](QFileDialog *files) {
            fileWindow = true;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : files,
                            Qt::Key_Escape);
        });
        QTest::keyClick(button, Qt::Key_Return);
        QTRY_VERIFY(fileWindow);
        QTRY_VERIFY(!QApplication::activeModalWidget() && !QApplication::activePopupWidget());
        // No desktop gives the activation back here: the add window takes it itself.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(add));
        QTRY_VERIFY2(unnamedFocus().isEmpty(), qPrintable(unnamedFocus()));
        QVERIFY(add->isAncestorOf(qobject_cast<QWidget *>(toldFocus()->object())));
        QTRY_VERIFY(focusHeard());
        // Tab moves on inside the add window, and a letter typed in side A lands there.
        QWidget *before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != before);
        QVERIFY(add->isAncestorOf(QApplication::focusWidget()));
        side->RTBHwnd()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q);
        QVERIFY(side->RTBHwnd()->toPlainText().contains(QLatin1Char('q')));

        whenUp<FrmMsgBox>([](FrmMsgBox *box) { box->CmdNo->click(); });
        add->CmdExit->click();
        QTRY_VERIFY(!add || !add->isVisible());
        studyGoesOn();
    }

    // With no card to ask, the view says so in a message; once it closes, the focus stands on a
    // control, from which the keys that need no card work: Insert opens the add window.
    void afterTheNoCardMessage()
    {
        bool told = false;
        whenUp<FrmMsgBox>([&told](FrmMsgBox *box) {
            told = true;
            QTest::keyClick(box, Qt::Key_Return);
        });
        study(0, false);
        QVERIFY(m_view);
        QTRY_VERIFY(told);
        activationComesBack(*m_main);
        QTRY_VERIFY2(unnamedFocus().isEmpty(), qPrintable(unnamedFocus()));
        QCOMPARE(toldFocus()->object(), static_cast<QObject *>(QApplication::focusWidget()));
        QVERIFY(m_view->isAncestorOf(QApplication::focusWidget()));
        QTRY_VERIFY(focusHeard());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        QTRY_VERIFY(FrmAdd::instance() && FrmAdd::instance()->isVisible());
    }

    // Every window of the program over a card on show, left by Escape or by its close box: the
    // study road goes on at once, and a screen reader hears of a named control of the view.
    void afterEveryWindow_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("way");
        const auto list = programWindows(nullptr);
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).name == QLatin1String("Quendal"))
                continue; // the study view itself
            for (const char *way : {"Escape", "close box"})
                QTest::addRow("%s, %s", qPrintable(list.at(i).name), way) << i << QString::fromLatin1(way);
        }
    }
    void afterEveryWindow()
    {
        QFETCH(int, window);
        QFETCH(QString, way);
        // The language goes into the fixture's data folder, not the working folder.
        m_fx = openProgramWindowsFixture();
        QVERIFY(m_fx);
        useShippedLanguage(QStringLiteral("en"));
        UserSettings::load();
        hostView();
        QVERIFY(m_view);
        cardOnShow();

        const WindowCase c = programWindows(m_fx.get()).at(window);
        QPointer<QWidget> w = c.open();
        QVERIFY(w);
        w->show();
        QApplication::setActiveWindow(w);
        QTRY_COMPARE(QApplication::activeWindow(), w.data());
        if (c.afterShown)
            QVERIFY(c.afterShown(w));
        if (way == QLatin1String("Escape"))
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.data(),
                            Qt::Key_Escape);
        // A window that takes no Escape is left by its close box all the same.
        if (w && w->isVisible())
            w->close();
        QTRY_VERIFY(!w || !w->isVisible());
        studyGoesOn();
        delete w;
    }
};

QTEST_MAIN(TstReturningFocus)
#include "tst_returningfocus.moc"
