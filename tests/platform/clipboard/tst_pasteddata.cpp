// Another program's clipboard on X11 is measured before it is read and read within a whole time:
// a paste past its bound takes nothing from the owner, one that outgrows what its owner announced
// stops at the bound, one within it comes whole; an owner that hands its data over slowly or
// never, or breaks its transfer off, holds the window no longer than the paste's time and is
// said; Esc stops the read; HTML offered alone is taken. The owner is a copy of this test
// (support/clipboardowner.h) that counts the bytes it hands over. Run on a virtual X display
// (tst_pasteddata_x11); elsewhere the cases skip.
#include "platform/clipboard/clipboardhandover.h"
#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastedhtml.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/pictures/picture.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/foreigndatagate.h"
#include "support/forgedpicture.h"
#include "support/hangguard.h"
#include "support/officecopies.h"
#include "support/windowholds.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: included last.
#include "support/clipboardowner.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef KeyPress

namespace {

// Starts a copy of this test that copies text and ends as the program ends.
const char *const CopyThenEndFlag = "--copy-then-end";

// Opens the paste handler to the test.
class PasteBox : public RichTextBox
{
public:
    using RichTextBox::insertFromMimeData;
};

// Presses and lets go of Esc, as the user does, through the X server.
void pressEscape()
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
    XTestFakeKeyEvent(d, escape, True, CurrentTime);
    XTestFakeKeyEvent(d, escape, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

// The events of a kind that reached a widget, in order.
class EventLog : public QObject
{
public:
    explicit EventLog(QList<QEvent::Type> *log) : m_log(log) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_log->append(event->type());
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QEvent::Type> *m_log;
};

} // namespace

class TstPastedData : public QObject
{
    Q_OBJECT

    QProcess m_owner;
    QTemporaryDir m_dir;
    QList<PastedData::Refusal> m_refusals;
    QList<bool> m_underWay; // what the paste told of being under way, in order

    qint64 handedOver() const
    {
        QFile f(m_dir.filePath(QStringLiteral("log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toLongLong() : -1;
    }

    // Starts the owner (see support/clipboardowner.h) and waits until it holds the clipboard;
    // source, when given, is the data it offers.
    bool startOwner(const QByteArray &mode, const QByteArray &target, qint64 announced, qint64 actual,
                    const QByteArray &source = QByteArray(), const QByteArray &selection = QByteArray())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CLIPBOARD_OWNER_SELECTION"), QString::fromLatin1(selection));
        m_owner.setProcessEnvironment(environment);
        QStringList arguments{QLatin1String(ClipboardOwner::Flag),
                              QString::fromLatin1(mode),
                              QString::fromLatin1(target),
                              QString::number(announced),
                              QString::number(actual),
                              m_dir.filePath(QStringLiteral("log"))};
        if (!source.isNull()) {
            QFile f(m_dir.filePath(QStringLiteral("source")));
            if (!f.open(QIODevice::WriteOnly) || f.write(source) != source.size())
                return false;
            arguments << f.fileName();
        }
        m_owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_owner.start(QCoreApplication::applicationFilePath(), arguments);
        if (!m_owner.waitForStarted(HangGuardMs))
            return false;
        while (!m_owner.canReadLine()) {
            if (!m_owner.waitForReadyRead(HangGuardMs))
                return false;
        }
        return true;
    }

    static const QMimeData *clipboard() { return QGuiApplication::clipboard()->mimeData(); }

private Q_SLOTS:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("another program's clipboard needs an X display (tst_pasteddata_x11)");
        m_refusals.clear();
        m_underWay.clear();
        PastedData::setRefusalTeller([this](const PastedData::Refusal &r) {
            // Said once the notice that the paste is under way is gone.
            QVERIFY(m_underWay.isEmpty() || !m_underWay.last());
            m_refusals << r;
        });
        PastedData::setUnderWayTeller([this](bool underWay) { m_underWay << underWay; });
    }

    void cleanup()
    {
        m_owner.kill();
        m_owner.waitForFinished(HangGuardMs);
        // The paste ends once events run, and says what it has to say.
        QCoreApplication::processEvents();
        PastedData::setRefusalTeller({});
        PastedData::setUnderWayTeller({});
        PastedData::setWholeTime(PasteLimits::MaxReadSeconds * 1000);
    }

    void foreignText_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<qint64>("actual");
        QTest::addColumn<int>("refusal"); // -1: none
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<qint64>("mostHandedOver");
        const qint64 bound = PasteLimits::MaxTextBytes;
        const qint64 past = bound + 1024 * 1024;
        const int tooLarge = PastedData::Refusal::TextBytes;
        QTest::newRow("past the bound, in pieces")
            << QByteArray("pieces") << past << past << tooLarge << false << qint64(0);
        QTest::newRow("100 MB, in pieces") << QByteArray("pieces") << 100 * PasteLimits::MiB
                                           << 100 * PasteLimits::MiB << tooLarge << false << qint64(0);
        // Its owner said 1000 bytes: the reading stops once the bound is passed.
        QTest::newRow("outgrowing what it announced")
            << QByteArray("pieces") << qint64(1000) << 100 * PasteLimits::MiB << tooLarge << false
            << bound + 2 * ClipboardOwner::Piece;
        QTest::newRow("past the bound, whole")
            << QByteArray("whole") << past << past << tooLarge << false << past;
        // Said to be under way meanwhile: the notice goes before the refusal is said.
        QTest::newRow("past the bound, whole, slowly")
            << QByteArray("slow") << past << past << tooLarge << false << past;
        QTest::newRow("within the bound, in pieces")
            << QByteArray("pieces") << qint64(300000) << qint64(300000) << -1 << true << qint64(300000);
        QTest::newRow("within the bound, whole")
            << QByteArray("whole") << qint64(5000) << qint64(5000) << -1 << true << qint64(5000);
        // An owner that gave no answer in time is not asked again by another reader that would
        // take whatever it sends; it is said.
        QTest::newRow("past the bound, answering late")
            << QByteArray("late") << past << past << int(PastedData::Refusal::NoAnswer) << false << qint64(0);
    }

    void foreignText()
    {
        QFETCH(QByteArray, mode);
        QFETCH(qint64, announced);
        QFETCH(qint64, actual);
        QFETCH(int, refusal);
        QFETCH(bool, pasted);
        QFETCH(qint64, mostHandedOver);
        // The paste's whole time is what the late owner is judged by; the others are given time
        // enough to hand over whatever the machine's load.
        if (mode != "late")
            PastedData::setWholeTime(HangGuardMs);
        QVERIFY(startOwner(mode, "text", announced, actual));

        PasteBox box;
        box.insertFromMimeData(clipboard());
        if (pasted) {
            QString expected = QString::fromLatin1(ClipboardOwner::lines(0, actual));
            expected.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            QCOMPARE(box.Text(), expected);
        } else {
            QCOMPARE(box.Text(), QString());
        }
        QTRY_COMPARE(m_refusals.size(), refusal < 0 ? 0 : 1);
        if (refusal >= 0)
            QCOMPARE(int(m_refusals.first().kind), refusal);
        if (refusal == PastedData::Refusal::TextBytes)
            QVERIFY2(m_refusals.first().size > PasteLimits::MaxTextBytes,
                     qPrintable(QString::number(m_refusals.first().size)));
        QVERIFY2(handedOver() <= mostHandedOver, qPrintable(QString::number(handedOver())));
    }

    // An owner that sends a byte a second, or never answers at all, holds the window no longer than
    // the paste's time, and the window's events run meanwhile: nothing is taken, and the user hears
    // that the other program did not hand its data over. The copy-and-add key looks at the
    // clipboard through the same reader.
    void slowOwner_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("lookOnly");
        QTest::newRow("a byte a second, pasted") << QByteArray("trickle") << false;
        QTest::newRow("a byte a second, looked at") << QByteArray("trickle") << true;
        QTest::newRow("never answering, pasted") << QByteArray("silent") << false;
        QTest::newRow("never answering, looked at") << QByteArray("silent") << true;
    }

    void slowOwner()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, lookOnly);
        QVERIFY(startOwner(mode, "text", 40, 40));
        bool reading = true;
        bool eventsRan = false;
        QTimer::singleShot(0, this, [&] { eventsRan = reading; });
        PasteBox box;
        if (lookOnly)
            QVERIFY(!PastedData::clipboardHoldsText());
        else
            box.insertFromMimeData(clipboard());
        reading = false;
        QVERIFY(eventsRan);
        QCOMPARE(box.Text(), QString());
        QTRY_COMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.first().kind), int(PastedData::Refusal::NoAnswer));
        QCOMPARE(m_refusals.first().bound, qint64(PasteLimits::MaxReadSeconds));
        QVERIFY(!m_refusals.first().dropped);
        // After half a second of waiting the paste was shown to be under way, until it was over.
        QCOMPARE(m_underWay, (QList<bool>{true, false}));
    }

    // Every road into a one-line box (a line, an editable combo box's line, a number box) takes
    // another program's data through the same reader as a card side: Ctrl+V, Shift+Insert, the
    // pop-up menu's Paste and the middle button's paste of the selection. An owner that never
    // answers holds the window no longer than the paste's time, the window paints meanwhile, and
    // the user hears why nothing came; text that comes whole is put in at the cursor; text past
    // the bound is refused and said.
    void oneLineBoxes_data()
    {
        QTest::addColumn<QString>("control"); // line, combo, number
        QTest::addColumn<QString>("road");    // ctrl+v, shift+insert, menu, middle
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("refusal"); // -1: none
        QTest::addColumn<bool>("pasted");
        const int noAnswer = PastedData::Refusal::NoAnswer;
        const qint64 past = PasteLimits::MaxTextBytes + 1024 * 1024;
        const QByteArray silent("silent");
        const QByteArray whole("whole");
        QTest::newRow("line, Ctrl+V, never answering")
            << "line"
            << "ctrl+v" << silent << qint64(40) << noAnswer << false;
        QTest::newRow("line, Shift+Insert, never answering")
            << "line"
            << "shift+insert" << silent << qint64(40) << noAnswer << false;
        QTest::newRow("line, menu, never answering") << "line"
                                                     << "menu" << silent << qint64(40) << noAnswer << false;
        QTest::newRow("line, middle button, never answering")
            << "line"
            << "middle" << silent << qint64(40) << noAnswer << false;
        QTest::newRow("combo box, Shift+Insert, never answering")
            << "combo"
            << "shift+insert" << silent << qint64(40) << noAnswer << false;
        QTest::newRow("number box, Ctrl+V, never answering")
            << "number"
            << "ctrl+v" << silent << qint64(40) << noAnswer << false;
        QTest::newRow("number box, menu, never answering")
            << "number"
            << "menu" << silent << qint64(40) << noAnswer << false;
        QTest::newRow("line, Ctrl+V, whole") << "line"
                                             << "ctrl+v" << whole << qint64(40) << -1 << true;
        QTest::newRow("line, menu, whole") << "line"
                                           << "menu" << whole << qint64(40) << -1 << true;
        // An editable combo box hands its menu event straight to its line, past every filter that
        // watches lines.
        QTest::newRow("combo box, menu, never answering")
            << "combo"
            << "menu" << silent << qint64(40) << noAnswer << false;
        QTest::newRow("combo box, menu, whole") << "combo"
                                                << "menu" << whole << qint64(40) << -1 << true;
        QTest::newRow("combo box, Ctrl+V, whole") << "combo"
                                                  << "ctrl+v" << whole << qint64(40) << -1 << true;
        QTest::newRow("line, middle button, whole") << "line"
                                                    << "middle" << whole << qint64(40) << -1 << true;
        QTest::newRow("line, Ctrl+V, past the bound")
            << "line"
            << "ctrl+v" << whole << past << int(PastedData::Refusal::TextBytes) << false;
    }

    void oneLineBoxes()
    {
        QFETCH(QString, control);
        QFETCH(QString, road);
        QFETCH(QByteArray, mode);
        QFETCH(qint64, size);
        QFETCH(int, refusal);
        QFETCH(bool, pasted);
        ForeignDataGate::install();
        QVERIFY(startOwner(mode, "text", size, size, QByteArray(),
                           road == QLatin1String("middle") ? QByteArray("PRIMARY") : QByteArray()));

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QWidget *box = nullptr;
        QLineEdit *line = nullptr;
        if (control == QLatin1String("combo")) {
            auto *combo = new QComboBox;
            combo->setEditable(true);
            box = combo;
            line = combo->lineEdit();
        } else if (control == QLatin1String("number")) {
            auto *number = new QSpinBox;
            number->setRange(0, 1000);
            box = number;
            line = number->findChild<QLineEdit *>();
        } else {
            box = line = new QLineEdit;
        }
        layout->addWidget(box);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QVERIFY(line);
        const QString before = line->text();

        // The longest the window's events stood still, from the paste's start until it is over.
        QElapsedTimer sinceTick;
        qint64 longestHold = 0;
        QTimer tick;
        tick.setInterval(50);
        connect(&tick, &QTimer::timeout, this, [&] { longestHold = qMax(longestHold, sinceTick.restart()); });
        // The pop-up menu's Paste is chosen once the menu shows.
        QTimer chooser;
        chooser.setInterval(50);
        connect(&chooser, &QTimer::timeout, this, [&chooser] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            chooser.stop();
            QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
            if (!paste) {
                for (QAction *a : menu->actions()) {
                    if (a->text().contains(QLatin1String("Paste")))
                        paste = a;
                }
            }
            menu->close();
            if (paste)
                paste->trigger();
        });
        sinceTick.start();
        tick.start();
        if (road == QLatin1String("ctrl+v")) {
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else if (road == QLatin1String("shift+insert")) {
            QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (road == QLatin1String("middle")) {
            QTest::mouseClick(line, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
        } else {
            chooser.start();
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                        box->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(box, &menuEvent);
        }
        if (refusal >= 0) {
            QTRY_COMPARE(m_refusals.size(), 1);
            QCOMPARE(int(m_refusals.first().kind), refusal);
        } else {
            QTRY_VERIFY(line->text() != before);
            QCOMPARE(line->text(), QString::fromLatin1(ClipboardOwner::lines(0, size)));
        }
        longestHold = qMax(longestHold, sinceTick.elapsed());
        tick.stop();
        if (!pasted)
            QCOMPARE(line->text(), before);
        // Far below the paste's time: a hold of it would be the toolkit waiting for the owner.
        QVERIFY2(longestHold < 2000, qPrintable(QString::number(longestHold)));
    }

    // A paste that takes nothing says why, whatever the owner did wrong: it refused every form it
    // offers, answered the question what it offers with something that is no list of forms, or
    // offers its text only past the forms that are read.
    void failuresAreSaid_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<int>("refusal");
        QTest::newRow("refusing what it offers")
            << QByteArray("refusing") << int(PastedData::Refusal::Refused);
        QTest::newRow("no list of forms") << QByteArray("wronglist") << int(PastedData::Refusal::Refused);
        QTest::newRow("text after the 1,024th form")
            << QByteArray("manyforms") << int(PastedData::Refusal::TooManyForms);
    }

    void failuresAreSaid()
    {
        QFETCH(QByteArray, mode);
        QFETCH(int, refusal);
        QVERIFY(startOwner(mode, "text", 40, 40));
        PasteBox box;
        box.insertFromMimeData(clipboard());
        QCOMPARE(box.Text(), QString());
        QTRY_COMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.first().kind), refusal);
        if (refusal == PastedData::Refusal::TooManyForms)
            QCOMPARE(m_refusals.first().bound, qint64(1024));
        QCoreApplication::processEvents();
        QCOMPARE(m_refusals.size(), 1);
    }

    // Text another program drops, onto a card side or a one-line box, is read through the same
    // reader as its clipboard: a drag source that never hands its data over holds the window no
    // longer than the paste's time and is said; one that hands it over has it put in.
    void foreignDrop_data()
    {
        QTest::addColumn<QString>("target"); // side, line
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("card side, never answering") << "side" << QByteArray("silent");
        QTest::newRow("one-line box, never answering") << "line" << QByteArray("silent");
        QTest::newRow("card side, whole") << "side" << QByteArray("whole");
        QTest::newRow("one-line box, whole") << "line" << QByteArray("whole");
    }

    void foreignDrop()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, mode);
        PastedData::watchDrops();
        ForeignDataGate::install();
        QVERIFY(startOwner(mode, "text", 40, 40, QByteArray(), "XdndSelection"));
        PasteBox side;
        QLineEdit line;
        QWidget *onto = target == QLatin1String("side") ? static_cast<QWidget *>(side.viewport()) : &line;
        QWidget *shown = target == QLatin1String("side") ? static_cast<QWidget *>(&side) : &line;
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const auto text = [&] { return target == QLatin1String("side") ? side.Text() : line.text(); };
        // What the toolkit holds of the drag: the forms it offers, and what a read through the
        // toolkit would find.
        QMimeData offered;
        offered.setText(QStringLiteral("not from the owner"));
        bool eventsRan = false;
        bool reading = true;
        QTimer::singleShot(0, this, [&] { eventsRan = reading; });
        // The drag comes over the box, and drops there.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(onto, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(onto, &drop);
        reading = false;
        if (mode == "silent") {
            QVERIFY(eventsRan);
            QTRY_COMPARE(m_refusals.size(), 1);
            QCOMPARE(int(m_refusals.first().kind), int(PastedData::Refusal::NoAnswer));
            QVERIFY(m_refusals.first().dropped); // said as a drop's failure
            QCOMPARE(text(), QString());
        } else {
            QCOMPARE(text(), QString::fromLatin1(ClipboardOwner::lines(0, 40)));
            QCoreApplication::processEvents();
            QCOMPARE(m_refusals.size(), 0);
        }
    }

    // Files another program drops (onto the library's list, a card's picture) are named by the
    // same reader: a drag source that never hands their list over holds the window no longer
    // than the paste's time and is said as a drop's failure; one that hands it over is read, not
    // what the toolkit would find.
    void foreignDropFiles_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("never answering") << QByteArray("silent");
        QTest::newRow("whole") << QByteArray("whole");
    }

    void foreignDropFiles()
    {
        QFETCH(QByteArray, mode);
        PastedData::watchDrops();
        const QByteArray list = "# a remark\r\nfile:///tmp/dropped%20one.png\r\nfile:///tmp/two.mp3\r\n";
        QVERIFY(startOwner(mode, "text/uri-list", list.size(), list.size(), list, "XdndSelection"));
        QWidget onto;
        onto.setAcceptDrops(true);
        onto.show();
        QVERIFY(QTest::qWaitForWindowExposed(&onto));
        QMimeData offered;
        offered.setUrls({QUrl::fromLocalFile(QStringLiteral("/not/from/the/owner"))});
        bool eventsRan = false;
        bool reading = true;
        QTimer::singleShot(0, this, [&] { eventsRan = reading; });
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&onto, &enter);
        const PastedData::Urls dropped = PastedData::urls(&offered, PasteLimits::MaxTextBytes);
        reading = false;
        if (mode == "silent") {
            QVERIFY(eventsRan);
            QCOMPARE(int(dropped.status), int(PastedData::NoAnswer));
            QVERIFY(dropped.urls.isEmpty());
            QTRY_COMPARE(m_refusals.size(), 1);
            QCOMPARE(int(m_refusals.first().kind), int(PastedData::Refusal::NoAnswer));
            QVERIFY(m_refusals.first().dropped);
        } else {
            QCOMPARE(int(dropped.status), int(PastedData::Read));
            QCOMPARE(dropped.urls, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/dropped one.png")),
                                                QUrl::fromLocalFile(QStringLiteral("/tmp/two.mp3"))}));
            QCoreApplication::processEvents();
            QCOMPARE(m_refusals.size(), 0);
        }
    }

    // The toolkit's own windows take what another program drags over them without asking that
    // program until the drop: the file window's side bar (files) and the colour window's wells (a
    // colour). The drag comes from another program through the X server, as a desktop's does; a
    // source that never hands its data over holds the window at no step, and the drop says so.
    void toolkitWindowsTakeDrags_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("target"); // the object name of the widget dragged over
        QTest::newRow("file window's side bar") << "file"
                                                << "sidebar";
        QTest::newRow("colour window's well") << "colour"
                                              << "QWellArray";
        QTest::newRow("colour window's chosen colour") << "colour"
                                                       << "QColorShowLabel";
    }

    void toolkitWindowsTakeDrags()
    {
        QFETCH(QString, window);
        QFETCH(QString, target);
        ForeignDataGate::install();
        const QString requests = m_dir.filePath(QStringLiteral("requests"));
        QFile::remove(requests);
        qputenv("CLIPBOARD_OWNER_REQUESTS", QFile::encodeName(requests));
        const bool started =
            startOwner("silent", "text/uri-list,application/x-color", 40, 40, QByteArray(), "XdndSelection");
        qunsetenv("CLIPBOARD_OWNER_REQUESTS");
        QVERIFY(started);
        std::unique_ptr<QDialog> dialog;
        if (window == QLatin1String("file")) {
            auto *files = new QFileDialog;
            files->setOption(QFileDialog::DontUseNativeDialog);
            dialog.reset(files);
        } else {
            auto *colours = new QColorDialog;
            colours->setOption(QColorDialog::DontUseNativeDialog);
            dialog.reset(colours);
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QWidget *over = nullptr;
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            if (w->isVisible() && w->acceptDrops() &&
                (w->objectName() == target || QLatin1String(w->metaObject()->className()) == target))
                over = w;
        }
        QVERIFY(over);
        QList<QEvent::Type> reached;
        EventLog log(&reached);
        over->installEventFilter(&log);
        if (auto *area = qobject_cast<QAbstractScrollArea *>(over))
            area->viewport()->installEventFilter(&log); // where the drag comes
        const QPoint at = over->mapToGlobal(over->rect().center());
        WindowHolds holds;
        bool dropped = false;
        const auto endDrag = qScopeGuard([&] {
            if (!dropped)
                m_owner.write("leave\n"); // the window is not left in a drag when a check fails
        });
        QVERIFY(ClipboardOwner::drag(
            m_owner, QStringLiteral("enter %1 %2 %3").arg(dialog->winId()).arg(at.x()).arg(at.y())));
        QTRY_VERIFY(reached.contains(QEvent::DragEnter));
        QVERIFY(ClipboardOwner::drag(m_owner, QStringLiteral("move %1 %2").arg(at.x() + 1).arg(at.y() + 1)));
        QTRY_VERIFY(reached.contains(QEvent::DragMove));
        // Nothing was asked of the drag source while it passed.
        QCOMPARE(QFile(requests).size(), qint64(0));
        QVERIFY(ClipboardOwner::drag(m_owner, QStringLiteral("drop")));
        dropped = true;
        QTRY_VERIFY(reached.contains(QEvent::Drop));
        QTRY_COMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.first().kind), int(PastedData::Refusal::NoAnswer));
        QVERIFY(m_refusals.first().dropped);
        QVERIFY2(holds.longest() < 1000, qPrintable(QString::number(holds.longest())));
    }

    // A rich text box's own pop-up menu offers Paste without asking another program what it
    // holds, which would hold the window while that program keeps silent.
    void richTextMenuAsksNothing()
    {
        QVERIFY(startOwner("silent", "text", 40, 40));
        PasteBox box;
        QElapsedTimer held;
        held.start();
        std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        const qint64 ms = held.elapsed();
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        QVERIFY(paste);
        QVERIFY(paste->isEnabled());
        QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
    }

    // Esc pressed while the owner keeps the paste waiting ends the read and reaches no window.
    void escapeStopsTheRead()
    {
        QVERIFY(startOwner("silent", "text", 40, 40));
        PasteBox box;
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        int escapes = 0;
        box.installEventFilter(this);
        connect(this, &TstPastedData::escapeSeen, &box, [&escapes] { ++escapes; });
        // Pressed once the paste says it waits, whatever the machine's load made of the clock.
        PastedData::setUnderWayTeller([this](bool underWay) {
            m_underWay << underWay;
            if (underWay)
                QTimer::singleShot(0, this, pressEscape);
        });
        box.insertFromMimeData(clipboard());
        QCOMPARE(box.Text(), QString());
        QTRY_COMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.first().kind), int(PastedData::Refusal::Stopped));
        QCOMPARE(escapes, 0);
    }

    // A transfer that its owner breaks off half way puts nothing in, and is said.
    void brokenOff()
    {
        QVERIFY(startOwner("broken", "text", 200000, 200000));
        PasteBox box;
        box.insertFromMimeData(clipboard());
        QCOMPARE(box.Text(), QString());
        QTRY_COMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.first().kind), int(PastedData::Refusal::BrokenOff));
        QCOMPARE(handedOver(), ClipboardOwner::Piece);
    }

    // HTML offered alone is taken: the part a browser marks, laid out as HTML lays it out, with
    // its formatting.
    void htmlAlone()
    {
        QVERIFY(startOwner("whole", "text/html", 0, 0,
                           "<html><body>\n<!--StartFragment--><b>Hello</b>\n   world &amp; "
                           "more<!--EndFragment-->\n</body></html>"));
        PasteBox box;
        box.insertFromMimeData(clipboard());
        QCOMPARE(box.Text(), QStringLiteral("Hello world & more"));
        QCoreApplication::processEvents();
        QCOMPARE(m_refusals.size(), 0);
        // An owner that hands its data over at once is never shown to be waited for.
        QCOMPARE(m_underWay, QList<bool>());
    }

    // A word processor's paragraph with a photo, its rich text in pieces, the photo's bitmap for
    // older readers beside it: read as it comes, past what a side's text takes; the words and the
    // photo made to fit arrive.
    void officeRichTextInPieces()
    {
        const OfficeCopies::Photo photo = OfficeCopies::jpegPhoto(QSize(1600, 1200));
        const QByteArray rtf =
            OfficeCopies::wordProcessorRtf({QStringLiteral("before")}, {photo}, {QStringLiteral("after")});
        QVERIFY(rtf.size() > 2 * PasteLimits::MaxTextBytes);
        QVERIFY(startOwner("pieces", "text/rtf", rtf.size(), rtf.size(), rtf));
        PasteBox box;
        box.insertFromMimeData(clipboard());
        QVERIFY(box.Text().startsWith(QLatin1String("before")));
        QVERIFY(box.Text().contains(QLatin1String("after")));
        int pictures = 0;
        for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it)
                pictures += it.fragment().charFormat().isImageFormat() ? 1 : 0;
        }
        QCOMPARE(pictures, 1);
        QCoreApplication::processEvents();
        QCOMPARE(m_refusals.size(), 0);
        QCOMPARE(handedOver(), qint64(rtf.size()));
        QVERIFY(box.TextRTF().size() <= PasteLimits::MaxTextBytes);
    }

    void clipboardAtTheEnd_data()
    {
        QTest::addColumn<QByteArray>("manager");
        QTest::addColumn<QByteArray>("log");
        // The copy is handed over and outlives the program, asked for once, by the program.
        QTest::newRow("saving manager")
            << QByteArray("saving") << QByteArray("asked QUENDAL_CLIPBOARD_SAVED\nsaved copied words\n");
        // A manager that never answers is asked once, by the program, and waited for within its
        // bound; the toolkit, ending after it, finds no clipboard to hand over and asks nothing.
        QTest::newRow("silent manager")
            << QByteArray("silent") << QByteArray("asked QUENDAL_CLIPBOARD_SAVED\n");
    }

    // A program that owns the clipboard at its end hands it to the desktop's clipboard manager
    // itself, and leaves nothing for the toolkit to wait on the manager for. The program is a copy
    // of this test (see main) that copies text and ends as the program does.
    void clipboardAtTheEnd()
    {
        QFETCH(QByteArray, manager);
        QFETCH(QByteArray, log);
        const QString logPath = m_dir.filePath(QStringLiteral("manager"));
        QProcess standIn;
        standIn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        standIn.start(QCoreApplication::applicationFilePath(),
                      {QLatin1String(ClipboardOwner::ManagerFlag), QString::fromLatin1(manager), logPath});
        QVERIFY(standIn.waitForStarted(HangGuardMs));
        while (!standIn.canReadLine())
            QVERIFY(standIn.waitForReadyRead(HangGuardMs));
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(), {QLatin1String(CopyThenEndFlag)});
        const bool ended = program.waitForFinished(HangGuardMs);
        standIn.kill();
        standIn.waitForFinished(HangGuardMs);
        QVERIFY(ended);
        QCOMPARE(program.exitCode(), 0);
        QFile f(logPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), log);
    }

    // A picture whose header claims 20,000 x 20,000 pixels is refused for its pixels.
    void foreignPicture()
    {
        QVERIFY(startOwner("whole", "image/png", 0, 0, pngClaiming(20000, 20000)));
        PasteBox box;
        box.insertFromMimeData(clipboard());
        QCOMPARE(box.Text(), QString());
        QCOMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.first().kind), int(PastedData::Refusal::PicturePixels));
        QCOMPARE(m_refusals.first().pixels, QSize(20000, 20000));
    }

Q_SIGNALS:
    void escapeSeen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            emit escapeSeen();
        return QObject::eventFilter(watched, event);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], ClipboardOwner::Flag) == 0)
        return ClipboardOwner::serve(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], ClipboardOwner::ManagerFlag) == 0)
        return ClipboardOwner::serveManager(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], CopyThenEndFlag) == 0) {
        // The program's end: the clipboard handed over, then the toolkit's.
        QApplication app(argc, argv);
        QGuiApplication::clipboard()->setText(QStringLiteral("copied words"));
        QDeadlineTimer guard(HangGuardMs);
        while (!QGuiApplication::clipboard()->ownsClipboard() && !guard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!QGuiApplication::clipboard()->ownsClipboard())
            return 5;
        ClipboardHandover::atProgramEnd();
        return 0;
    }
    QApplication app(argc, argv);
    TstPastedData test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pasteddata.moc"
