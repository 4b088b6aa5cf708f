#pragma once

#include "globalhotkey.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QKeyEvent;
class QWidget;

// The keyboard of the study view. Three ways in:
// - the key sink: a key-down that reaches a read-only card view, or the hidden key sink, is kept
//   (ClickAnswer2) and acted on 300 ms later (TmrShortKey_Timer), only the last one kept;
// - the function keys F5, F4, F8, F9 and F2, wherever the focus is while the main window is the
//   active window; a function key seen down pauses them for 1.3 s, so a held key acts again
//   every 1.3 s;
// - the copy-and-add hot key (Ctrl+8 or Ctrl+numpad-*, whichever program is active): the copy
//   keys go to the focused program, and 400 ms later the add-card window opens with the copied
//   text pasted into side A, or into side B when side A has text already.
// Each key becomes a command that the view carries out (triggered); the add-card window of the
// hot key is opened here, through the program's hook.
//
// Key codes are the virtual-key values the card views report (65 for A, 13 for Enter, 112 for
// F1, 96 to 105 for the keypad digits); the shift state sums 1 Shift, 2 Ctrl and 4 Alt.
class StudyShortcuts : public QObject
{
    Q_OBJECT
public:
    enum Command {
        NoCommand,
        PickAnswer,    // the answer of a digit: argument = the top-row digit's character code
        DontAskMenu,   // Ctrl+Q: the menu item "Don't ask again"
        IKnow,         // Enter, F5 (only while I Know is visible)
        DontKnow,      // Space, F4
        RevealBoth,    // Tab: show side B, then side A, each read out as it is uncovered
        Undo,          // Backspace
        RecordAudio,   // Shift+A / Shift+B: argument = side (1 A, 2 B)
        EditSide,      // Ctrl+A / Ctrl+B: the side into edit mode, focus to it
        ReadSide,      // A / B otherwise: play the side's clip, or speak it
        AddCards,      // Insert: the add-card window for several cards, main window minimised
        StopPlayback,  // End, X
        SaveSides,     // Ctrl+S: save side B then side A where in edit mode
        LogoutUser,    // Ctrl+U
        LogoutSet,     // Ctrl+F
        DontAskAgain,  // F8
        AskTomorrow,   // F9
        RevealCovered, // F2 with a side covered: stop the player and the speech, then show both
    };
    Q_ENUM(Command)

    // What the commands depend on, as the view stands when a key acts.
    struct SideState
    {
        bool open = false; // show state 1
        bool visible = false;
        bool hasAudio = false; // Audiofilename not empty
    };
    struct ViewState
    {
        bool choiceCard = false; // flashMod of side A has bit 2
        bool iKnowVisible = false;
        SideState sideA;
        SideState sideB;
        bool cardShown = true; // with none on show only the keys that need no card act
    };
    struct Action
    {
        Command command = NoCommand;
        int argument = 0;
        bool operator==(const Action &o) const { return command == o.command && argument == o.argument; }
    };

    static constexpr int ShortKeyDelay = 300;
    static constexpr int FunctionKeyPause = 1300;
    static constexpr int HotKeyDelay = 400;
    // The value in datavalues that says why the hot key is off: the key of its interface text
    // ("hotkeyoff", "hotkeytaken"), empty while it works.
    static constexpr const char *HotKeyNoticeKey = "HotKeyNotice";

    explicit StudyShortcuts(std::function<ViewState()> viewState, QObject *parent = nullptr);

    // The virtual-key code of a key event (0 for a key the study view has no use for) and the
    // shift state of its modifiers.
    static int virtualKeyOf(const QKeyEvent *event);
    static int shiftStateOf(Qt::KeyboardModifiers modifiers);

    // The kept key's row of the table, first match only; NoCommand when a key matches a row but
    // not its condition or shift state.
    static Action shortKeyAction(int keyCode, int shift, const ViewState &state);
    // Whether a command acts on the card on show (the others: Insert, Backspace, End, Ctrl+U,
    // Ctrl+F work with none).
    static bool needsCard(Command command);
    // The command of a function key; seen is set for the five keys the poll watches, also when
    // the key does nothing in this state.
    static Command functionKeyCommand(int keyCode, const ViewState &state, bool *seen = nullptr);

    // Key-downs of the sink go to ClickAnswer2 while accepting() holds (both card views are
    // read-only); the sink takes every key, so none moves the focus away.
    void watchKeySink(QWidget *sink, std::function<bool()> accepting);
    // A visible control that holds the focus in the sink's stead while no card is on show: its
    // keys go the same way, except Tab and Shift+Tab, which move the focus on.
    void watchSinkStandIn(QWidget *standIn);
    // Buttons of the view that pass on the study keys they do not take themselves (all but Space,
    // Enter, Tab and the arrows, which press a button or move on from it): the focus a window
    // gives back when it closes may stand on one.
    void watchKeyPassers(const QList<QWidget *> &buttons);
    // Function keys anywhere in the program while mainWindow is the active window.
    void watchFunctionKeys(QWidget *mainWindow);

    // Keeps the key (Shift, Ctrl, Alt and Pause alone are ignored) and starts TmrShortKey.
    void ClickAnswer2(int keyCode, int shift);
    void TmrShortKey_Timer();
    // A function key went down; acts unless the keys are paused.
    void functionKeyDown(int keyCode);
    bool functionKeysPaused() const;

    // Grabs the hot key. When it cannot be had it stays off, and the reason is stored once in
    // the settings (HotKeyNoticeKey), written only when it changes, never shown as a message.
    GlobalHotKey::State startHotKey(const QString &displayName = QString());
    // What the settings dialog says about the hot key: empty while it works.
    static QString hotKeyNotice();
    GlobalHotKey &hotKey() { return m_hotKey; }
    // The hot key fired: the copy keys, then Timer4; the function keys wait meanwhile.
    void hotKeyFired();
    // The copied text into the add-card window (nothing for a blank clipboard).
    void Timer4_Timer();

    QTimer TmrShortKey;
    QTimer Timer4;
    int PendingKeyCode = 0;
    int PendingShift = 0;

Q_SIGNALS:
    void triggered(StudyShortcuts::Command command, int argument);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static Action keyAction(int keyCode, int shift, const ViewState &state);
    // Whether the study keys are taken now (not while a card on show is edited).
    bool sinkAccepts() const;

    std::function<ViewState()> m_viewState;
    std::function<bool()> m_sinkAccepting;
    QPointer<QWidget> m_sink;
    QPointer<QWidget> m_standIn;
    QList<QPointer<QWidget>> m_passers;
    QPointer<QWidget> m_mainWindow;
    QTimer m_functionPause;
    GlobalHotKey m_hotKey;
};
