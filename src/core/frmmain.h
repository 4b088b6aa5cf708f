#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// The main window. It hosts exactly one of three views at a time as its child "userctl", keeps
// it filling the window, and runs the program's close: every other open window of the program is
// asked to close first, newest first, each asking its own question while the data is still open,
// then the hosted view for what is typed into it; a window or view that stays open (its Cancel)
// stops the close and leaves everything as it was. Once none is left and every nested loop has
// returned to its caller, the data is shut down and the program ends. Every end of the program
// comes here: the close box, the window manager, the session's end and the signals.
class FrmMain : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *UserLoginClass = "quendal2.userlogin";
    static constexpr const char *LibraryClass = "quendal2.library";
    static constexpr const char *QuendalClass = "quendal2.quendal";
    static constexpr int MinWidthTwips = 9000;
    static constexpr int MinHeightTwips = 8000;

    // Made from the program's event loop, as the start makes it: the loops its close waits for are
    // those run inside that one.
    explicit FrmMain(QWidget *parent = nullptr);
    ~FrmMain() override;

    // The one main window of the run, or nullptr.
    static FrmMain *instance();

    // An end asked from outside the program by a source (a signal, by its number): the close box's
    // close, every question asked; before the main window shows, the start's windows are closed as
    // their close boxes close them. The same source asking again while the close it started or
    // joined still waits for an answer insists, and no one is there to give it: nothing more is
    // asked, the data is shut down and every loop left, so that the program ends now.
    static void endRequested(int source);

    // The load step: command-line file, fonts, user view, word list, registry, update check.
    // False when the user ended the program while the start settled what killed runs left: the
    // main window is then not to open.
    bool load();

    // View changes run from the event loop, so a view may ask for one from its own handler. While
    // a nested event loop runs (a message, a modal window, a menu), the change waits until it has
    // returned: a screen reader's press behind a modal window must not delete the view whose
    // message is open.
    void LoadUserLogin();
    void LoadLibrary();
    void LoadQuendal();
    // The hosted view.
    QWidget *a() const { return m_view; }
    QString hostedClass() const;

    void LoadFonts();
    void LoadLibraryPath();

    QTimer TmrResize;
    QTimer TimerHook;

Q_SIGNALS:
    void viewChanged(QWidget *view);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // A close that cannot end at once (a window's nested loop is still to return) goes on from the
    // event loop; one that waits longer than this is given up, and the program stays as it is.
    static constexpr int CloseLookMs = 10;
    static constexpr int MostCloseWaitMs = 60000;
    // How many windows one close asks in turn: callers that answer each close by opening another
    // window would keep it going for ever.
    static constexpr int MostWindowsAsked = 64;

    bool closeStep();
    void continueClose();
    QWidget *nextWindowToClose() const;
    void requestView(const QString &className);
    void hostView(const QString &className);
    bool nestedLoopRuns() const;
    void resizeTick();
    void hookTick();
    // Shuts the data down and ends the program's loops; asked, once every window has closed.
    void unload(bool asked = true);

    QPointer<QWidget> m_view;
    bool m_unloaded = false;
    bool m_closing = false;           // a close is asking the other windows
    QList<QPointer<QWidget>> m_asked; // the windows this close has asked
    QElapsedTimer m_closeWait;        // since the last window was asked
    QTimer m_closeTimer;              // goes on with the close
    int m_baseLoopLevel = 0;          // the event loop level the window was made in
    bool m_waitsEnded = false;        // the close ended what the program waits for
    bool m_viewAsked = false;         // the close asked the hosted view
    int m_closeRound = 0;             // counts the closes begun
    QHash<int, int> m_roundAskedBy;   // the close each outside source asked for last
    QString m_waitingView;            // the view asked for while a nested loop ran
    QTimer m_waitingViewTimer;        // tries the waiting view again
};
