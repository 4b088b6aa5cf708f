// Another program's data by every road into every window of the program, and into the toolkit's
// own windows it opens (files, colours, printing), while the program that holds the clipboard, the
// selection or a drag never answers, as a hung program does: every box that takes text is pasted
// into by the keys, its pop-up menu, the middle button and a screen reader; every place that takes
// a drop is dragged over and dropped on, through the X server as a desktop drags. No step holds the
// window's events longer than MostHoldMs, nothing is asked of a drag while it passes, and each
// paste or drop that asked the other program says that nothing came. Run on a virtual X display
// with a screen reader's bus (tst_othersdata_x11, in three parts); elsewhere the cases skip.
#include "core/appstate.h"
#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/widgets/foreigndatagate.h"
#include "platform/widgets/prompt.h"
#include "study/quendal.h"
#include "support/hangguard.h"
#include "support/shippedlanguage.h"
#include "support/windowholds.h"
#include "support_programwindows.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: included last.
#include "support/clipboardowner.h"

namespace {

// The longest a step may hold the window's events: a user notices a window that stands longer.
// The sanitizer build runs several times slower; a wait for the other program is seconds in
// either.
#ifdef QUENDAL_SANITIZED
constexpr qint64 MostHoldMs = 1000;
#else
constexpr qint64 MostHoldMs = 250;
#endif
// The whole time of one paste here: the owner never answers, and a walk that waited the
// program's five seconds at every box would take hours.
constexpr int PasteWaitMs = 60;

// The three parts the walk is run in, each within the suite's limit for one test.
constexpr int Parts = 3;
// A walk that found this many faults stops and says them: each may have held the window seconds.
constexpr qsizetype MostFaults = 8;

// The toolkit's own windows the program opens.
QList<WindowCase> toolkitWindows()
{
    return {{QStringLiteral("QFileDialog"),
             [] {
                 auto *files = new QFileDialog;
                 files->setOption(QFileDialog::DontUseNativeDialog);
                 files->setFileMode(QFileDialog::ExistingFile);
                 return files;
             },
             {}},
            {QStringLiteral("QFileDialog save"),
             [] {
                 auto *files = new QFileDialog;
                 files->setOption(QFileDialog::DontUseNativeDialog);
                 files->setAcceptMode(QFileDialog::AcceptSave);
                 return files;
             },
             {}},
            {QStringLiteral("QColorDialog"), [] { return new QColorDialog; }, {}},
            {QStringLiteral("QPrintDialog"),
             [] {
                 static QPrinter printer;
                 return new QPrintDialog(&printer);
             },
             {}}};
}

QList<WindowCase> everyWindow(ProgramWindowsFixture *fx)
{
    return programWindows(fx) + toolkitWindows();
}

// Seen: shown, of some size, and inside its window.
bool seen(const QWidget *w)
{
    if (!w->isVisible() || !w->isEnabled() || w->width() <= 2 || w->height() <= 2)
        return false;
    const QRect inWindow(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    return w->window()->rect().contains(inWindow.center());
}

bool insideCompound(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent);
}

// A box the user may type into: a line (an editable combo box's and a number box's by the control
// that holds it), or a box of several lines.
bool takesText(const QWidget *w)
{
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly() && !insideCompound(w);
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable() && combo->lineEdit() && !combo->lineEdit()->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    return false;
}

// Where a box takes the mouse: its line, or its viewport.
QWidget *mouseTarget(QWidget *box)
{
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->lineEdit();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        return spin->findChild<QLineEdit *>();
    if (auto *area = qobject_cast<QAbstractScrollArea *>(box))
        return area->viewport();
    return box;
}

// The object a screen reader edits the box's text through.
QObject *accessibleText(QWidget *box)
{
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->lineEdit();
    return box;
}

// A place that takes drops: a control, a line of one, or the viewport of a list or a text box
// (the list or box itself is dragged over there).
bool takesDrops(const QWidget *w)
{
    return w->acceptDrops() && !qobject_cast<const QAbstractScrollArea *>(w);
}

QString nameOf(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + name;
    return name;
}

// A copy of this test that holds a selection and never answers (support/clipboardowner.h),
// writing down each request that reaches it.
struct Owner
{
    QProcess process;
    QString requests;

    bool start(const QString &folder, const QByteArray &selection)
    {
        requests = folder + QLatin1Char('/') + QString::fromLatin1(selection) + QStringLiteral(".requests");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CLIPBOARD_OWNER_SELECTION"), QString::fromLatin1(selection));
        environment.insert(QStringLiteral("CLIPBOARD_OWNER_REQUESTS"), requests);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A drag offers text, files and a colour: what the program's places take.
        process.start(QCoreApplication::applicationFilePath(),
                      {QLatin1String(ClipboardOwner::Flag), QStringLiteral("silent"),
                       QStringLiteral("text/plain;charset=utf-8,text/uri-list,application/x-color"),
                       QStringLiteral("40"), QStringLiteral("40"), folder + QStringLiteral("/handed")});
        if (!process.waitForStarted(HangGuardMs))
            return false;
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(HangGuardMs))
                return false;
        }
        return process.readLine() == "owned\n";
    }
    void stop()
    {
        process.kill();
        process.waitForFinished(HangGuardMs);
    }
    qint64 asked() const { return QFileInfo(requests).size(); }
};

} // namespace

class TstOthersData : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindowsFixture> m_fx;
    QTemporaryDir m_dir;
    Owner m_clipboard;
    Owner m_selection;
    Owner m_drag;
    QDBusConnection m_reader{QString()};
    QList<PastedData::Refusal> m_said;
    QStringList m_faults;

    // What the menu shows is chosen: Paste, when it offers it.
    static void choosePaste()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        menu->close();
        if (paste && paste->isEnabled())
            paste->trigger();
    }

    bool ownersHold()
    {
        // A window may have put the program's own text on the clipboard as it opened.
        if (QGuiApplication::clipboard()->ownsClipboard()) {
            m_clipboard.stop();
            if (!m_clipboard.start(m_dir.path(), "CLIPBOARD"))
                return false;
            QTest::qWait(50);
        }
        return !QGuiApplication::clipboard()->ownsClipboard();
    }

    // Takes one road, and notes what went wrong: a hold, a paste that asked and said nothing, a
    // paste that did not happen.
    void take(const QString &where, const std::function<void()> &road, const Owner &owner, bool mustAsk)
    {
        const qint64 askedBefore = owner.asked();
        const qsizetype saidBefore = m_said.size();
        WindowHolds holds;
        road();
        // What a road queues (the menu's Paste, the screen reader's) runs, and the paste's time
        // passes.
        QTest::qWait(20);
        const bool asked = owner.asked() > askedBefore;
        if (asked || mustAsk)
            QTest::qWaitFor([&] { return m_said.size() > saidBefore; }, 10000);
        const qint64 held = holds.longest();
        if (held > MostHoldMs)
            m_faults << QStringLiteral("%1: held the window %2 ms").arg(where).arg(held);
        if (mustAsk && !asked)
            m_faults << QStringLiteral("%1: did not paste").arg(where);
        else if (asked && m_said.size() == saidBefore)
            m_faults
                << QStringLiteral("%1: asked the other program, and said nothing of its failure").arg(where);
    }

    void pasteRoads(QWidget *window, QWidget *box)
    {
        const QString name = window->objectName() + QLatin1Char('/') + nameOf(box);
        QPointer<QWidget> guard(box);
        QWidget *mouse = mouseTarget(box);
        const QPoint at(qMin(5, mouse->width() / 2), mouse->height() / 2);
        take(
            name + QStringLiteral(" Ctrl+V"),
            [&] {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            },
            m_clipboard, true);
        if (!guard)
            return;
        take(
            name + QStringLiteral(" menu"),
            [&] {
                QTimer chooser;
                connect(&chooser, &QTimer::timeout, this, [&chooser] {
                    if (QApplication::activePopupWidget()) {
                        chooser.stop();
                        choosePaste();
                    }
                });
                chooser.start(10);
                // As the toolkit opens it: on the right button's press.
                QTest::mousePress(mouse, Qt::RightButton, Qt::NoModifier, at);
                QContextMenuEvent menu(QContextMenuEvent::Mouse, at, mouse->mapToGlobal(at));
                QApplication::sendEvent(mouse, &menu);
                QTest::mouseRelease(mouse, Qt::RightButton, Qt::NoModifier, at);
                QTest::qWaitFor([&chooser] { return !chooser.isActive(); }, 2000);
                chooser.stop();
            },
            m_clipboard, true);
        if (!guard)
            return;
        take(
            name + QStringLiteral(" middle button"),
            [&] { QTest::mouseClick(mouse, Qt::MiddleButton, {}, at); }, m_selection, true);
        if (!guard)
            return;
        take(
            name + QStringLiteral(" screen reader"),
            [&] {
                QAccessibleInterface *text = QAccessible::queryAccessibleInterface(accessibleText(box));
                QVERIFY(text);
                QDBusMessage call = QDBusMessage::createMethodCall(
                    QDBusConnection(QStringLiteral("a11y")).baseService(),
                    QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(text)),
                    QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("PasteText"));
                call << 0;
                QDBusPendingCallWatcher answer(m_reader.asyncCall(call));
                QTest::qWaitFor([&answer] { return answer.isFinished(); }, HangGuardMs);
                QDBusReply<bool> reply = answer.reply();
                QVERIFY2(reply.isValid() && reply.value(), qPrintable(reply.error().message()));
            },
            m_clipboard, true);
    }

    void dragRoads(QWidget *window, QWidget *place)
    {
        const QString name =
            window->objectName() + QLatin1Char('/') + nameOf(place) + QStringLiteral(" drag");
        const QPoint at = place->mapToGlobal(place->rect().center());
        const auto command = [this](const QString &line) { ClipboardOwner::drag(m_drag.process, line); };
        const qint64 askedBefore = m_drag.asked();
        WindowHolds holds;
        command(QStringLiteral("enter %1 %2 %3").arg(window->winId()).arg(at.x()).arg(at.y()));
        command(QStringLiteral("move %1 %2").arg(at.x() + 1).arg(at.y()));
        QTest::qWait(30);
        if (m_drag.asked() > askedBefore)
            m_faults << name + QStringLiteral(": asked the drag source while the drag passed");
        if (holds.longest() > MostHoldMs)
            m_faults
                << QStringLiteral("%1 enter and move: held the window %2 ms").arg(name).arg(holds.longest());
        take(
            name + QStringLiteral(" drop"), [&] { command(QStringLiteral("drop")); }, m_drag, false);
    }

    void walk(int part)
    {
        const QList<WindowCase> list = everyWindow(m_fx.get());
        for (qsizetype i = part; i < list.size() && m_faults.size() < MostFaults; i += Parts) {
            const WindowCase &c = list.at(i);
            QPointer<QWidget> w = c.open();
            QVERIFY2(w, qPrintable(c.name));
            w->setObjectName(c.name);
            w->show();
            QApplication::setActiveWindow(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            if (auto *view = qobject_cast<Quendal *>(w.data()))
                QVERIFY(QTest::qWaitFor([view] { return view->CardShown(); }, HangGuardMs));
            if (c.afterShown)
                QVERIFY2(c.afterShown(w), qPrintable(c.name));
            QVERIFY(ownersHold());
            int boxes = 0;
            int places = 0;
            for (const QPointer<QWidget> &box : w->findChildren<QWidget *>()) {
                if (m_faults.size() >= MostFaults)
                    break;
                if (box && box->window() == w && seen(box) && takesText(box)) {
                    ++boxes;
                    pasteRoads(w, box);
                }
            }
            for (const QPointer<QWidget> &place : w->findChildren<QWidget *>()) {
                if (m_faults.size() >= MostFaults)
                    break;
                if (w && place && place->window() == w && seen(place) && takesDrops(place)) {
                    ++places;
                    dragRoads(w, place);
                }
            }
            qInfo().noquote() << c.name << boxes << "boxes" << places << "places";
            if (w) {
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                w->close();
                delete w;
            }
            appState().hostedView = nullptr;
        }
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(QLatin1String("\n    "))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("another program's data needs an X display (tst_othersdata_x11)");
        QVERIFY(m_dir.isValid());
        m_fx = openProgramWindowsFixture();
        QVERIFY(m_fx);
        useShippedLanguage(QStringLiteral("en"));
        ForeignDataGate::install(); // as the program does
        PastedData::setWholeTime(PasteWaitMs);
        PastedData::setRefusalTeller([this](const PastedData::Refusal &r) { m_said << r; });
        // Menus of the card views open through the question seam: Paste is chosen where offered.
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            return q.kind == Prompt::Modal && q.text == QLatin1String("MnuRtbClick3")
                       ? QVariant(QStringLiteral("MnuRtbPaste"))
                       : QVariant();
        });
        // What the first pop-up menus load (fonts, icons, styles) is loaded before any step is
        // timed, while the clipboard is still the program's own.
        {
            QTextEdit text;
            QLineEdit line;
            text.show();
            line.show();
            delete text.createStandardContextMenu();
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), line.mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(&line, &click);
            while (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        }
        QVERIFY(m_clipboard.start(m_dir.path(), "CLIPBOARD"));
        QVERIFY(m_selection.start(m_dir.path(), "PRIMARY"));
        QVERIFY(m_drag.start(m_dir.path(), "XdndSelection"));
        // A screen reader of its own on the accessibility bus, once the toolkit serves one.
        QDBusMessage where =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(where);
        QVERIFY2(address.isValid(), "no accessibility bus (run under support/accessibilitybus.sh)");
        m_reader = QDBusConnection::connectToBus(address.value(), QStringLiteral("reader"));
        QVERIFY(m_reader.isConnected());
        QWidget first;
        first.show();
        QVERIFY(QTest::qWaitFor(
            [] {
                QObject *served = QDBusConnection(QStringLiteral("a11y"))
                                      .objectRegisteredAt(QStringLiteral("/org/a11y/atspi/accessible"));
                // The toolkit's own answers have the program's in front of them.
                return served && qstrcmp(served->metaObject()->className(), "AtSpiAdaptor") != 0;
            },
            HangGuardMs));
    }

    void cleanupTestCase()
    {
        for (Owner *o : {&m_clipboard, &m_selection, &m_drag})
            o->stop();
        PastedData::setRefusalTeller({});
        PastedData::setWholeTime(PasteLimits::MaxReadSeconds * 1000);
        Prompt::clear();
        m_fx.reset();
    }

    void walkFirstPart() { walk(0); }
    void walkSecondPart() { walk(1); }
    void walkThirdPart() { walk(2); }
};

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], ClipboardOwner::Flag) == 0)
        return ClipboardOwner::serve(argc, argv);
    QApplication app(argc, argv);
    TstOthersData test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_othersdata.moc"
