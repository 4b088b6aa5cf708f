// Where the focus goes in the study view when a window over it closes: to a control a screen
// reader can name (never the key sink it cannot read, nor a line of status text), from which the
// study keys still work. The windows are the program's own, shown and closed as a user closes
// them; the desktop's giving the activation back is played by the test.
#include "app/wiring.h"
#include "authoring/frmadd.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frminputbox.h"
#include "core/frmmsgbox.h"
#include "core/serialdate.h"
#include "library/usersettings.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/textdirection.h"
#include "study/quendal.h"
#include "support/hangguard.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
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

// What a screen reader makes of the control that has the focus: empty when it can name it as a
// control, else what is wrong.
QString unnamedFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("no focus");
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focus);
    if (!iface || iface->state().invisible)
        return QStringLiteral("%1 is hidden from screen readers").arg(focus->objectName());
    if (!QRect(focus->mapTo(focus->window(), QPoint()), focus->size()).intersects(focus->window()->rect()))
        return QStringLiteral("%1 is out of sight").arg(focus->objectName());
    if (iface->role() == QAccessible::StaticText || iface->role() == QAccessible::Client)
        return QStringLiteral("%1 is no control").arg(focus->objectName());
    if (spokenText(iface->text(QAccessible::Name)).trimmed().isEmpty())
        return QStringLiteral("%1 has no name").arg(focus->objectName());
    return QString();
}

// Answers the next modal window of type Window with action once it is up and active, as the
// desktop makes a new window.
template <typename Window> void whenUp(const std::function<void(Window *)> &action)
{
    auto *timer = new QTimer(qApp);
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

// Whether the screen reader heard of the control that has the focus last, where it listens.
bool focusHeard()
{
    if (!QAccessible::isActive())
        return true;
    return !heard().isEmpty() && heard().constLast() == QApplication::focusWidget();
}

// What a desktop does once a window closes: the window below takes the activation back.
void activationComesBack(QWidget &main)
{
    QTRY_VERIFY(!QApplication::activeModalWidget());
    if (QApplication::activeWindow() != &main)
        QApplication::setActiveWindow(&main);
}
} // namespace

class TstReturningFocus : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    std::unique_ptr<QWidget> m_main;
    Quendal *m_view = nullptr;

    // The study view hosted in a main window, on one of cards due cards (none: the view says so).
    bool study(int cards)
    {
        m_data = std::make_unique<TestDataFolder>();
        m_data->addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
        wireProgram();
        UserSettings::load();
        for (int n = 1; n <= cards; ++n)
            addDueCard(n);
        m_main = std::make_unique<QWidget>();
        m_view = new Quendal(m_main.get());
        appState().hostedView = m_view;
        m_main->resize(900, 640);
        m_view->resize(900, 640);
        m_main->show();
        QApplication::setActiveWindow(m_main.get());
        return true;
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

    void cleanup()
    {
        if (FrmAdd *add = FrmAdd::instance())
            delete add;
        m_view = nullptr;
        m_main.reset();
        m_data.reset();
    }

    void afterAWindowOverACard_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("add window, Exit") << "exit";
        QTest::newRow("add window, Escape") << "escape";
        QTest::newRow("add window, close box") << "close box";
        QTest::newRow("add window, saved with Yes") << "yes";
        QTest::newRow("card title question") << "title";
    }
    void afterAWindowOverACard()
    {
        QFETCH(QString, window);
        study(3);
        QTRY_VERIFY_WITH_TIMEOUT(m_view->CardShown(), HangGuardMs);
        QApplication::setActiveWindow(m_main.get()); // as the desktop does after the view's pause
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_view->TxtKeyPress));

        if (window == QLatin1String("title")) {
            FlashCard *card = m_view->FlashCard1;
            card->setLocked(false);
            card->RTBHwnd()->setText(QStringLiteral("a new word"));
            whenUp<FrmInputBox>([](FrmInputBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
            card->CmdSave_Click();
        } else {
            m_view->ribbonCommand(QStringLiteral("key:Insert"));
            QPointer<FrmAdd> add = FrmAdd::instance();
            QVERIFY(add && add->isVisible());
            QApplication::setActiveWindow(add);
            if (window == QLatin1String("exit")) {
                add->CmdExit->click();
            } else if (window == QLatin1String("escape")) {
                QTest::keyClick(add, Qt::Key_Escape);
            } else if (window == QLatin1String("close box")) {
                add->close();
            } else {
                add->flashCard(1)->RTBHwnd()->insertPlainText(QStringLiteral("pear"));
                add->TxtTitle->setText(QStringLiteral("pear"));
                whenUp<FrmMsgBox>([](FrmMsgBox *box) { box->CmdYes->click(); });
                add->CmdExit->click();
            }
            QTRY_VERIFY(!add || !add->isVisible());
        }
        activationComesBack(*m_main);
        QTRY_VERIFY2(unnamedFocus().isEmpty(), qPrintable(unnamedFocus()));
        QVERIFY(m_view->isAncestorOf(QApplication::focusWidget()));
        QTRY_VERIFY(focusHeard());

        // The study keys work from there: Space answers "I don't know".
        const int answers = Database::scalar(QStringLiteral("SELECT count(*) FROM flashcardhistory")).toInt();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcardhistory")).toInt() >
                    answers);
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
        study(0);
        QTRY_VERIFY(told);
        activationComesBack(*m_main);
        QTRY_VERIFY2(unnamedFocus().isEmpty(), qPrintable(unnamedFocus()));
        QVERIFY(m_view->isAncestorOf(QApplication::focusWidget()));
        QTRY_VERIFY(focusHeard());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        QTRY_VERIFY(FrmAdd::instance() && FrmAdd::instance()->isVisible());
    }
};

QTEST_MAIN(TstReturningFocus)
#include "tst_returningfocus.moc"
