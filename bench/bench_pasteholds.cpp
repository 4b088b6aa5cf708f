// How long a paste from another program's clipboard holds the window: the longest time the
// window's thread gave no event a turn (a timer of 5 ms measures it), and the paste's whole time,
// for owners that hand their data over slowly or never. Each case starts an owner of its own (a
// copy of this program, tests/support/clipboardowner.h) and pastes as the user does:
//   add window      Ctrl+V in side A of the add-card window
//   copy-and-add    the copy-and-add key's step after the copy: the clipboard looked at, then the
//                   add-card window opened with the text pasted
//   spreadsheet     the spreadsheet window's first pass over the clipboard
//   title           Ctrl+V in the add window's Title field, a one-line box
//   html            Ctrl+V in side A of the add window, of HTML offered alone: simple tags
//                   ("<b>word</b> ") of the size named; add-whole-3.9m is plain text of that size,
//                   for what laying out so much text in the box holds anyway
//   combo           the pop-up menu of the print window's first editable combo box, and its Paste
//   reader          a screen reader's paste into the add window's Title field (the accessibility
//                   bus's PasteText); skipped without a screen reader's bus
//   sidebar, well   a drag from another program (through the X server, as a desktop drags) that
//                   enters and moves over the file window's side bar, or the colour window's well
//                   of own colours, then drops there: "passing" is the longest hold while it
//                   enters and moves, the rest is the drop's
// Needs an X display: run as
//   DISPLAY=:82 build/bench/bench_pasteholds [case ...]
// with the names of the cases to run (all when none is named); the data folder is temporary. The
// screen reader's case wants the accessibility bus of a desktop as well:
//   dbus-run-session -- tests/support/accessibilitybus.sh env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
//       DISPLAY=:82 build/bench/bench_pasteholds reader-silent
#include "authoring/frmadd.h"
#include "authoring/frmaddexcel.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "platform/clipboard/pasteddata.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/foreigndatagate.h"
#include "platform/widgets/prompt.h"
#include "print/frmprintsettings.h"

#include "benchsets.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <functional>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: included last.
#include "../tests/support/clipboardowner.h"

namespace {

struct Owner
{
    const char *mode;
    qint64 bytes;
    int html = 0; // 1: simple tags of that size, 2: nested font and span elements; offered as text/html alone
    const char *selection = "";   // what it holds: the clipboard when empty
    const char *target = nullptr; // what it offers, when not text
};

struct Case
{
    const char *name;
    Owner owner;
    const char *where; // "add", "copyadd", "sheet", "title", "combo", "reader", "sidebar" or "well"
};

const Case Cases[] = {
    // An owner that answers at once, for what a paste holds the window anyway.
    {"add-whole-300k", {"whole", 300000}, "add"},
    {"add-trickle-40", {"trickle", 40}, "add"},
    {"add-silent", {"silent", 40}, "add"},
    {"copyadd-trickle-40", {"trickle", 40}, "copyadd"},
    {"copyadd-silent", {"silent", 40}, "copyadd"},
    {"sheet-trickle-20", {"trickle", 20}, "sheet"},
    {"sheet-silent", {"silent", 20}, "sheet"},
    {"title-trickle-40", {"trickle", 40}, "title"},
    {"title-silent", {"silent", 40}, "title"},
    {"html-500k", {"whole", 500000, 1}, "add"},
    {"html-1m", {"whole", 1000000, 1}, "add"},
    {"html-3.9m", {"whole", 3900000, 1}, "add"},
    {"html-nested-50k", {"whole", 50000, 2}, "add"},
    {"add-whole-3.9m", {"whole", 3900000}, "add"},
    {"combo-silent", {"silent", 40}, "combo"},
    {"reader-silent", {"silent", 40}, "reader"},
    {"sidebar-silent", {"silent", 40, 0, "XdndSelection", "text/uri-list"}, "sidebar"},
    {"well-silent", {"silent", 40, 0, "XdndSelection", "application/x-color"}, "well"},
};

// Simple tags of about size bytes, or size font and span elements each inside the one before.
QByteArray htmlOf(const Owner &o)
{
    QByteArray html;
    if (o.html == 2) {
        for (qint64 i = 0; i < o.bytes; ++i)
            html += i % 2 ? "<span style=\"color: #102030; font-weight: bold\">"
                          : "<font face=\"Arial\" color=\"red\">";
        html += "word";
        for (qint64 i = o.bytes - 1; i >= 0; --i)
            html += i % 2 ? "</span>" : "</font>";
        return html;
    }
    html.reserve(o.bytes + 16);
    while (html.size() < o.bytes)
        html += "<b>word</b> ";
    return html;
}

struct Hold
{
    qint64 longestMs = 0;
    qint64 wholeMs = 0;
};

// The longest gap between turns of the window's thread while paste runs, and its whole time.
Hold measure(const std::function<void()> &paste)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    tick.start();
    QTest::qWait(100);
    longest = 0;
    QElapsedTimer whole;
    whole.start();
    paste();
    Hold h;
    h.wholeMs = whole.elapsed();
    QTest::qWait(100); // the first turn after the paste ends the last gap, and a message is said
    h.longestMs = longest;
    return h;
}

bool startOwner(QProcess &owner, const Owner &o, const QString &log)
{
    owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CLIPBOARD_OWNER_SELECTION"), QString::fromLatin1(o.selection));
    owner.setProcessEnvironment(environment);
    QStringList arguments{QLatin1String(ClipboardOwner::Flag),
                          QString::fromLatin1(o.mode),
                          o.target     ? QString::fromLatin1(o.target)
                          : o.html > 0 ? QStringLiteral("text/html")
                                       : QStringLiteral("text"),
                          QString::number(o.bytes),
                          QString::number(o.bytes),
                          log};
    if (o.html) {
        QFile source(log + QStringLiteral(".html"));
        if (!source.open(QIODevice::WriteOnly) || source.write(htmlOf(o)) < 0)
            return false;
        arguments << source.fileName();
    }
    owner.start(QCoreApplication::applicationFilePath(), arguments);
    if (!owner.waitForStarted(10000))
        return false;
    while (!owner.canReadLine()) {
        if (!owner.waitForReadyRead(10000))
            return false;
    }
    owner.readLine();
    // The toolkit hears of the new owner.
    QTest::qWait(300);
    return !QGuiApplication::clipboard()->ownsClipboard();
}

void pasteIntoCombo()
{
    FrmPrintSettings w;
    w.show();
    QComboBox *combo = nullptr;
    for (QComboBox *c : w.findChildren<QComboBox *>()) {
        if (!combo && c->isEditable() && c->isVisible())
            combo = c;
    }
    if (!combo)
        return;
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&chooser] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        chooser.stop();
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        menu->close();
        if (paste && paste->isEnabled())
            paste->trigger();
    });
    chooser.start(5);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), combo->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(combo, &menu);
    QTest::qWaitFor([&chooser] { return !chooser.isActive(); }, 30000);
    // The menu's Paste runs once the menu has closed; the paste is over once what failed is said.
    QTest::qWaitFor([] { return !Prompt::asked().isEmpty(); }, 20000);
}

// False when there is no screen reader's bus.
bool pasteByScreenReader()
{
    FrmAdd *w = FrmAdd::load();
    w->show();
    w->TxtTitle->clear();
    QDBusConnection served(QStringLiteral("a11y"));
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (!served.isConnected() || !address.isValid())
        return false;
    QDBusConnection reader = QDBusConnection::connectToBus(address.value(), QStringLiteral("bench"));
    QAccessibleInterface *title = QAccessible::queryAccessibleInterface(w->TxtTitle);
    QDBusMessage call = QDBusMessage::createMethodCall(
        served.baseService(),
        QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(title)),
        QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("PasteText"));
    call << 0;
    QDBusPendingCallWatcher answer(reader.asyncCall(call));
    QTest::qWaitFor([&answer] { return answer.isFinished(); }, 60000);
    // The paste runs once the screen reader has its answer, and is over once what failed is said.
    QTest::qWaitFor([] { return !Prompt::asked().isEmpty(); }, 20000);
    return true;
}

// The longest hold while the drag passes over the window's place that takes drops, and the drop's.
Hold dragOnto(QProcess &owner, const QString &kind, Hold *passing)
{
    std::unique_ptr<QDialog> dialog;
    QWidget *over = nullptr;
    if (kind == QLatin1String("sidebar")) {
        auto *files = new QFileDialog;
        files->setOption(QFileDialog::DontUseNativeDialog);
        dialog.reset(files);
        dialog->show();
        over = files->findChild<QWidget *>(QStringLiteral("sidebar"));
        if (auto *area = qobject_cast<QAbstractScrollArea *>(over))
            over = area->viewport();
    } else {
        dialog.reset(new QColorDialog);
        dialog->show();
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            if (!over && w->acceptDrops() && w->inherits("QWellArray"))
                over = w;
        }
    }
    QTest::qWaitForWindowExposed(dialog.get());
    if (!over)
        return Hold();
    const QPoint at = over->mapToGlobal(over->rect().center());
    *passing = measure([&] {
        ClipboardOwner::drag(owner,
                             QStringLiteral("enter %1 %2 %3").arg(dialog->winId()).arg(at.x()).arg(at.y()));
        ClipboardOwner::drag(owner, QStringLiteral("move %1 %2").arg(at.x() + 1).arg(at.y()));
        QTest::qWait(50);
    });
    return measure([&] {
        ClipboardOwner::drag(owner, QStringLiteral("drop"));
        // The drop is over once what failed is said.
        QTest::qWaitFor([] { return !Prompt::asked().isEmpty(); }, 20000);
    });
}

QString sideText(int side)
{
    FrmAdd *w = FrmAdd::instance();
    return w ? w->flashCard(side)->RTBHwnd()->Text() : QString();
}

void clearSides()
{
    if (FrmAdd *w = FrmAdd::instance()) {
        for (int side : {1, 2}) {
            w->flashCard(side)->RTBHwnd()->setText(QString());
            w->flashCard(side)->setLocked(false);
        }
    }
}

void pasteIntoAddWindow()
{
    FrmAdd *w = FrmAdd::load();
    w->show();
    clearSides();
    RichTextBox *box = w->flashCard(1)->RTBHwnd();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

void copyAndAdd()
{
    clearSides();
    // What the copy-and-add key does once the copy keys were sent.
    if (!PastedData::clipboardHoldsText())
        return;
    AddCardOpening opening;
    opening.keepOpen = 0;
    opening.pasteClipboard = true;
    FrmAdd::open(opening);
}

void pasteIntoTitle()
{
    FrmAdd *w = FrmAdd::load();
    w->show();
    w->TxtTitle->clear();
    w->TxtTitle->setFocus();
    QTest::keyClick(w->TxtTitle, Qt::Key_V, Qt::ControlModifier);
}

int readSheet()
{
    FrmAddExcel w;
    w.Timer1.stop();
    w.show();
    Prompt::queueAnswers({1});
    w.Timer1_Timer();
    return w.RowCount();
}

void run(const Case &c, const QString &folder)
{
    QProcess owner;
    const QString log = folder + QStringLiteral("/owner.log");
    if (!startOwner(owner, c.owner, log)) {
        std::printf("%-20s the owner did not start\n", c.name);
        return;
    }
    Prompt::clear();
    QString taken;
    Hold h;
    const QByteArray where = c.where;
    if (where == "add") {
        h = measure(pasteIntoAddWindow);
        taken = sideText(1);
    } else if (where == "title") {
        h = measure(pasteIntoTitle);
        taken = FrmAdd::instance()->TxtTitle->text();
    } else if (where == "copyadd") {
        h = measure(copyAndAdd);
        taken = sideText(1) + sideText(2);
    } else if (where == "combo") {
        h = measure(pasteIntoCombo);
    } else if (where == "reader") {
        bool served = true;
        h = measure([&served] { served = pasteByScreenReader(); });
        if (!served) {
            std::printf("%-20s no screen reader's bus\n", c.name);
            owner.kill();
            owner.waitForFinished(10000);
            return;
        }
        taken = FrmAdd::instance()->TxtTitle->text();
    } else if (where == "sidebar" || where == "well") {
        Hold passing;
        h = dragOnto(owner, QString::fromLatin1(c.where), &passing);
        std::printf("%-20s passing: longest hold %6lld ms\n", c.name, passing.longestMs);
    } else {
        int rows = 0;
        h = measure([&rows] { rows = readSheet(); });
        taken = QStringLiteral("%1 rows").arg(rows);
    }
    QStringList said;
    for (const Prompt::Question &q : Prompt::asked()) {
        if (q.text != GetLangText(QStringLiteral("%155%")))
            said << q.text;
    }
    std::printf("%-20s longest hold %6lld ms   whole %6lld ms   taken %3lld chars   said: %s\n", c.name,
                h.longestMs, h.wholeMs, qint64(taken.size()), qPrintable(said.join(QStringLiteral(" | "))));
    std::fflush(stdout);
    owner.kill();
    owner.waitForFinished(10000);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], ClipboardOwner::Flag) == 0)
        return ClipboardOwner::serve(argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::printf("needs an X display\n");
        return 1;
    }
    ForeignDataGate::install(); // as the program does
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    if (Database::OpenDB() != 0)
        return 1;
    newBenchSet();
    // The shipped English texts, as built beside the program.
    const QString language =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/settings/languages");
    QDir().mkpath(dir.path() + QStringLiteral("/settings/languages"));
    QFile::copy(language + QStringLiteral("/en.dat"),
                dir.path() + QStringLiteral("/settings/languages/en.dat"));
    appState().setLanguageMember(QStringLiteral("en"));
    ApplyLanguage(nullptr, QString());
    Prompt::setAnswerer([](const Prompt::Question &) -> QVariant { return 1; });

    QStringList wanted;
    for (int i = 1; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    for (const Case &c : Cases) {
        if (wanted.isEmpty() || wanted.contains(QLatin1String(c.name)))
            run(c, dir.path());
    }
    if (FrmAdd *w = FrmAdd::instance())
        delete w;
    Database::CloseDB(true);
    return 0;
}
