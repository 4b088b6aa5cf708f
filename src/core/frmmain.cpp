#include "frmmain.h"

#include "appstate.h"
#include "corehooks.h"
#include "database.h"
#include "frmmsgbox.h"
#include "languagetext.h"
#include "platform/files/pathutils.h"
#include "platform/processes/containedprocess.h"
#include "platform/processes/shellapp.h"
#include "platform/widgets/blockedclose.h"
#include "platform/widgets/waitforprogram.h"
#include "platform/widgets/windowutils.h"
#include "registry.h"
#include "settingsstore.h"
#include "startup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QThread>
#include <QWindow>

namespace {
QPointer<FrmMain> &openMain()
{
    static QPointer<FrmMain> main;
    return main;
}
} // namespace

FrmMain::FrmMain(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Morvik Quendal  2"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quendal.svg")));
    resize(twipsToPixels(12000), twipsToPixels(9000));
    TmrResize.setInterval(20);
    TmrResize.setSingleShot(true);
    connect(&TmrResize, &QTimer::timeout, this, &FrmMain::resizeTick);
    TimerHook.setInterval(1000);
    TimerHook.setSingleShot(true);
    connect(&TimerHook, &QTimer::timeout, this, &FrmMain::hookTick);
    m_baseLoopLevel = QThread::currentThread()->loopLevel();
    m_waitingViewTimer.setInterval(100);
    m_waitingViewTimer.setSingleShot(true);
    connect(&m_waitingViewTimer, &QTimer::timeout, this, [this] { hostView(m_waitingView); });
    m_closeTimer.setInterval(CloseLookMs);
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, &FrmMain::continueClose);
    // The close box ends the program also while a modal window is open, which another program's
    // window may hide: the close comes here, and the modal windows are closed first.
    BlockedClose::follow(this);
    openMain() = this;
}

FrmMain::~FrmMain()
{
    if (openMain() == this)
        openMain() = nullptr;
}

FrmMain *FrmMain::instance()
{
    return openMain();
}

bool FrmMain::load()
{
    AppState &s = appState();
    Database::OpenDB();
    // Before any import or new set: what an import killed half-way left in the media store.
    if (coreHooks().tidyMediaStore)
        coreHooks().tidyMediaStore();
    if (coreHooks().sweepImportFolders && !coreHooks().sweepImportFolders())
        return false;

    // A file whose window this program lacks is named in a message rather than passed over.
    const auto cannotOpen = [](const QString &path) {
        ShowMsgBox(GetLangText(QStringLiteral("filenotyet")) + QLatin1Char('\n') + GetFilename(path), 0,
                   QString());
    };
    if (!s.CommandLineMovie.isEmpty()) {
        cannotOpen(s.CommandLineMovie);
        s.CommandLineMovie.clear();
    }
    const QString file = s.CommandLineFile;
    Startup::FileAction action = Startup::fileAction(file);
    // A pipe would hold the reader in open() for good, a device never end.
    if (action != Startup::FileAction::Nothing && RefuseSpecialFile(file))
        action = Startup::FileAction::Nothing;
    switch (action) {
    case Startup::FileAction::ImportBackup:
        if (coreHooks().importBackupFile)
            coreHooks().importBackupFile(file);
        else
            cannotOpen(file);
        break;
    case Startup::FileAction::ImportPhoneProgress:
        if (coreHooks().importPhoneProgress)
            coreHooks().importPhoneProgress(file);
        else
            cannotOpen(file);
        break;
    case Startup::FileAction::AskThenImport:
        if (ShowMsgBox(GetLangText(QStringLiteral("%77%")) + QStringLiteral("\nFile: ") + GetFilename(file), 4,
                       QString()) == 6
            && coreHooks().importFromCommandLine)
            coreHooks().importFromCommandLine(file);
        break;
    case Startup::FileAction::Nothing:
        break;
    }

    LoadFonts();
    LoadUserLogin();
    if (coreHooks().loadWordList)
        coreHooks().loadWordList();
    if (QWidget *splash = FindForm(QStringLiteral("FrmFlash")))
        splash->close();
    s.FormBackColor = palette().color(QPalette::Button);
    s.OldVersionFolder = ReadRegistryValue(RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\quendal(morvik)\\path"),
                                           QStringLiteral("oldpath"))
                             .toString();
    LoadLibraryPath();
    if (coreHooks().startUpdateCheck)
        coreHooks().startUpdateCheck();
    TimerHook.start();
    return true;
}

void FrmMain::LoadFonts()
{
    QStringList fonts = QFontDatabase::families();
    std::stable_sort(fonts.begin(), fonts.end(), [](const QString &a, const QString &b) {
        return a.toLower() < b.toLower();
    });
    appState().FontList = fonts;
    Database::OpenDB();
    try {
        appState().eqrtf = Database::scalar(QStringLiteral("SELECT datavalue FROM datavalues WHERE dataname='eqrtf'")).toString();
    } catch (const DbError &) {
    }
}

void FrmMain::LoadLibraryPath()
{
    // One line naming a folder: a file far longer is none of the program's, and a pipe or a
    // device there is never waited on.
    constexpr qint64 MaxLibraryPathBytes = 64 * 1024;
    bool ok = false;
    const QByteArray bytes =
        ReadBoundedFile(appState().DataFolder + QStringLiteral("librarypath.txt"), MaxLibraryPathBytes, &ok);
    if (!ok)
        return;
    const QString line = QString::fromUtf8(bytes).section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
    QString item = line.section(QLatin1Char(','), 0, 0).trimmed();
    if (item.size() >= 2 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"')))
        item = item.mid(1, item.size() - 2);
    else if (item.startsWith(QLatin1Char('"')))
        item = item.mid(1);
    appState().ImportStartFolder = ToSlashes(item);
}

void FrmMain::LoadUserLogin() { requestView(QLatin1String(UserLoginClass)); }
void FrmMain::LoadLibrary() { requestView(QLatin1String(LibraryClass)); }
void FrmMain::LoadQuendal() { requestView(QLatin1String(QuendalClass)); }

QString FrmMain::hostedClass() const
{
    return m_view ? m_view->property("viewClass").toString() : QString();
}

void FrmMain::requestView(const QString &className)
{
    QMetaObject::invokeMethod(this, [this, className] { hostView(className); }, Qt::QueuedConnection);
}

bool FrmMain::nestedLoopRuns() const
{
    return QThread::currentThread()->loopLevel() > m_baseLoopLevel || QApplication::activeModalWidget() ||
           QApplication::activePopupWidget();
}

void FrmMain::hostView(const QString &className)
{
    if (m_unloaded)
        return;
    if (nestedLoopRuns()) {
        // The last view asked for is the one shown once the loops have returned.
        m_waitingView = className;
        m_waitingViewTimer.start();
        return;
    }
    m_waitingViewTimer.stop();
    if (m_view) {
        // The old view goes once control is back in the event loop; it may be the caller.
        QWidget *old = m_view;
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
        m_view = nullptr;
    }
    QWidget *view = coreHooks().createView ? coreHooks().createView(className, this) : nullptr;
    if (!view) {
        view = new QWidget(this);
        auto *label = new QLabel(className, view);
        label->move(20, 20);
    }
    view->setParent(this);
    view->setObjectName(QStringLiteral("userctl"));
    view->setProperty("viewClass", className);
    m_view = view;
    appState().hostedView = view;
    view->setVisible(true);
    view->setGeometry(rect());
    TmrResize.start();
    Q_EMIT viewChanged(view);
}

void FrmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    TmrResize.start();
}

void FrmMain::resizeTick()
{
    TmrResize.stop();
    if (isMinimized())
        return;
    const int minH = twipsToPixels(MinHeightTwips);
    const int minW = twipsToPixels(MinWidthTwips);
    if (!isMaximized() && !isFullScreen() && (height() < minH || width() < minW))
        resize(std::max(width(), minW), std::max(height(), minH));
    if (m_view)
        m_view->setGeometry(rect());
}

void FrmMain::hookTick()
{
    TimerHook.stop();
    setMinimumSize(twipsToPixels(MinWidthTwips), twipsToPixels(MinHeightTwips));
    if (coreHooks().hookMainWindow)
        coreHooks().hookMainWindow(this);
}

void FrmMain::closeEvent(QCloseEvent *event)
{
    // The close's own end, once every window has answered and the data is shut down.
    if (m_unloaded) {
        event->accept();
        return;
    }
    event->ignore();
    // A second close box meanwhile starts no second round.
    if (m_closing)
        return;
    m_closing = true;
    ++m_closeRound;
    m_asked.clear();
    m_waitsEnded = false;
    m_viewAsked = false;
    m_closeWait.start();
    if (closeStep()) {
        unload();
        event->accept();
    }
}

void FrmMain::continueClose()
{
    if (m_closing && closeStep()) {
        unload();
        close();
    }
}

QWidget *FrmMain::nextWindowToClose() const
{
    const auto asked = [this](QWidget *w) { return m_asked.contains(QPointer<QWidget>(w)); };
    // What blocks the others first: a menu, then the modal window on top.
    if (QWidget *popup = QApplication::activePopupWidget(); popup && !asked(popup))
        return popup;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this && !asked(modal))
        return modal;
    // Then the newest: the toolkit lists its windows in the order they were made.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        for (QWidget *w : widgets) {
            if (w->windowHandle() == *it && w != this && w->isVisible() && w->windowType() != Qt::ToolTip &&
                !asked(w))
                return w;
        }
    }
    return nullptr;
}

// Asks the open windows in turn; true once none is left and no nested loop runs, so that the data
// can be shut down now. False while the close waits for a loop to return (it goes on from the event
// loop) or has been given up (a window stayed open).
bool FrmMain::closeStep()
{
    for (;;) {
        // An end that asks nothing came meanwhile (the data shut, the loops left): nothing more.
        if (m_unloaded)
            return false;
        while (QWidget *window = nextWindowToClose()) {
            if (m_unloaded)
                return false;
            if (m_asked.size() >= MostWindowsAsked) {
                m_closing = false;
                return false;
            }
            m_asked << window;
            const QPointer<QWidget> w = window;
            // Its user sees what its question is about.
            if (!(w->windowType() == Qt::Popup)) {
                w->raise();
                w->activateWindow();
            }
            // A window that stays open is its user's Cancel: everything stays as it was.
            const bool closed = w->close() || !w || !w->isVisible();
            // The wait for the loops is counted from the last answer, however long the user took.
            m_closeWait.start();
            if (!closed) {
                m_closing = false;
                return false;
            }
        }
        // Nothing is asked any more: what the program waits for (its own helpers, the user's
        // programs) is waited for no longer. Also a wait that a caller began after taking its
        // answer: the close would sit behind it for as long as it lasts.
        if (!m_waitsEnded || nestedLoopRuns()) {
            m_waitsEnded = true;
            ContainedProcess::endEveryWait();
            EndEveryProgramWait();
        }
        // The callers of the windows' nested loops take their answers, with the data still open.
        if (nestedLoopRuns()) {
            if (m_closeWait.hasExpired(MostCloseWaitMs)) {
                m_closing = false;
                return false;
            }
            m_closeTimer.start();
            return false;
        }
        if (m_viewAsked)
            return true;
        // Last the view's own: what is typed into it (a card side in edit mode) is asked for as a
        // window's is, once the windows over it are gone. It keeps the program open as they do.
        m_viewAsked = true;
        if (m_view) {
            QCloseEvent ask;
            QCoreApplication::sendEvent(m_view, &ask);
            m_closeWait.start();
            if (!ask.isAccepted()) {
                m_closing = false;
                return false;
            }
        }
        // Its question, or its store, may have left something to ask or wait for in turn.
    }
}

void FrmMain::endRequested(int source)
{
    FrmMain *main = instance();
    if (main && main->m_closing && main->m_roundAskedBy.value(source, -1) == main->m_closeRound) {
        main->m_closeTimer.stop();
        main->unload(false);
        return;
    }
    if (main && main->isVisible()) {
        // Noted first: the close runs its questions before it returns.
        main->m_roundAskedBy.insert(source, main->m_closing ? main->m_closeRound : main->m_closeRound + 1);
        main->close();
        return;
    }
    // The start's windows (the splash, a question of the start) or those that are the whole
    // program without the main window (a film, the repair window) close as their close boxes
    // close them; with none on show the program ends at once.
    bool shown = false;
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget> &w : std::as_const(windows)) {
        if (w && w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup) {
            shown = true;
            w->close();
        }
    }
    if (!shown && !main)
        QCoreApplication::quit();
}

void FrmMain::unload(bool asked)
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The own helpers being waited for (a metafile's drawing, a conversion) end now: nothing holds
    // the close, nor the data folder's lock after it.
    ContainedProcess::endEveryWait();
    SaveMainWindowRect(this);
    try {
        Database::exec(QStringLiteral("UPDATE datavalues SET datavalue='0' WHERE dataname='userid' OR dataname='libraryid'"));
    } catch (const DbError &) {
    }
    // For the rest of the run: nothing opens the data after this.
    Database::shutDown();
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    appState().hostedView = nullptr;
    if (coreHooks().unhookMainWindow)
        coreHooks().unhookMainWindow(this);
    if (coreHooks().stopSpeech)
        coreHooks().stopSpeech();
    // Unasked, the windows still open are not closed (they would ask), and the loops of those
    // asking now return at once.
    if (asked)
        QCoreApplication::quit();
    else
        QCoreApplication::exit(0);
}
