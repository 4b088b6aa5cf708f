#include "studyshortcuts.h"

#include "platform/clipboard/pasteddata.h"
#include "platform/widgets/acpribbon.h"
#include "platform/widgets/virtualkeys.h"

#include "core/corehooks.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

enum Key {
    KeyBackspace = 8,
    KeyTab = 9,
    KeyEnter = 13,
    KeySpace = 32,
    KeyEnd = 35,
    KeyInsert = 45,
    KeyA = 65,
    KeyB = 66,
    KeyF = 70,
    KeyQ = 81,
    KeyS = 83,
    KeyU = 85,
    KeyX = 88,
    KeyF2 = 113,
    KeyF4 = 115,
    KeyF5 = 116,
    KeyF8 = 119,
    KeyF9 = 120,
};

constexpr int ShiftOnly = 1;
constexpr int CtrlOnly = 2;

} // namespace

StudyShortcuts::StudyShortcuts(std::function<ViewState()> viewState, QObject *parent)
    : QObject(parent), m_viewState(std::move(viewState))
{
    TmrShortKey.setInterval(ShortKeyDelay);
    TmrShortKey.setSingleShot(true);
    connect(&TmrShortKey, &QTimer::timeout, this, &StudyShortcuts::TmrShortKey_Timer);
    Timer4.setInterval(HotKeyDelay);
    Timer4.setSingleShot(true);
    connect(&Timer4, &QTimer::timeout, this, &StudyShortcuts::Timer4_Timer);
    m_functionPause.setInterval(FunctionKeyPause);
    m_functionPause.setSingleShot(true);
    connect(&m_hotKey, &GlobalHotKey::activated, this, &StudyShortcuts::hotKeyFired);
}

int StudyShortcuts::virtualKeyOf(const QKeyEvent *e)
{
    return VirtualKeyCode(e);
}

int StudyShortcuts::shiftStateOf(Qt::KeyboardModifiers modifiers)
{
    return KeyShiftState(modifiers);
}

bool StudyShortcuts::needsCard(Command command)
{
    switch (command) {
    case NoCommand:
    case Undo:
    case AddCards:
    case StopPlayback:
    case LogoutUser:
    case LogoutSet:
        return false;
    default:
        return true;
    }
}

StudyShortcuts::Action StudyShortcuts::shortKeyAction(int key, int shift, const ViewState &state)
{
    const Action a = keyAction(key, shift, state);
    return state.cardShown || !needsCard(a.command) ? a : Action{};
}

StudyShortcuts::Action StudyShortcuts::keyAction(int key, int shift, const ViewState &state)
{
    if (key >= '0' && key <= '9')
        return state.choiceCard ? Action{PickAnswer, key} : Action{};
    if (key >= 96 && key <= 105)
        return state.choiceCard ? Action{PickAnswer, key - 48} : Action{};
    switch (key) {
    case KeyQ:
        return shift == CtrlOnly ? Action{DontAskMenu} : Action{};
    case KeyEnter:
        return state.iKnowVisible ? Action{IKnow} : Action{};
    case KeySpace:
        return {DontKnow};
    case KeyTab:
        return {RevealBoth};
    case KeyBackspace:
        return {Undo};
    case KeyA:
    case KeyB: {
        const int side = key == KeyA ? 1 : 2;
        const SideState &s = side == 1 ? state.sideA : state.sideB;
        if (shift == ShiftOnly)
            // A side that has its clip already is not recorded over.
            return s.hasAudio ? Action{} : Action{RecordAudio, side};
        if (shift == CtrlOnly)
            return s.open && s.visible ? Action{EditSide, side} : Action{};
        return {ReadSide, side};
    }
    case KeyInsert:
        return {AddCards};
    case KeyEnd:
    case KeyX:
        return {StopPlayback};
    case KeyS:
        return shift == CtrlOnly ? Action{SaveSides} : Action{};
    case KeyU:
        return shift == CtrlOnly ? Action{LogoutUser} : Action{};
    case KeyF:
        return shift == CtrlOnly ? Action{LogoutSet} : Action{};
    default:
        return {};
    }
}

StudyShortcuts::Command StudyShortcuts::functionKeyCommand(int key, const ViewState &state, bool *seen)
{
    const bool watched = key == KeyF5 || key == KeyF4 || key == KeyF8 || key == KeyF9 || key == KeyF2;
    if (seen)
        *seen = watched;
    if (!state.cardShown)
        return NoCommand;
    switch (key) {
    case KeyF5:
        return state.iKnowVisible ? IKnow : NoCommand;
    case KeyF4:
        return DontKnow;
    case KeyF8:
        return DontAskAgain;
    case KeyF9:
        return AskTomorrow;
    case KeyF2:
        return !state.sideA.open || !state.sideB.open ? RevealCovered : NoCommand;
    default:
        return NoCommand;
    }
}

void StudyShortcuts::watchKeySink(QWidget *sink, std::function<bool()> accepting)
{
    if (m_sink)
        m_sink->removeEventFilter(this);
    m_sink = sink;
    m_sinkAccepting = std::move(accepting);
    if (sink)
        sink->installEventFilter(this);
}

void StudyShortcuts::watchSinkStandIn(QWidget *standIn)
{
    if (m_standIn)
        m_standIn->removeEventFilter(this);
    m_standIn = standIn;
    if (standIn)
        standIn->installEventFilter(this);
}

void StudyShortcuts::watchKeyPassers(const QList<QWidget *> &buttons)
{
    for (QWidget *button : buttons) {
        m_passers.append(button);
        button->installEventFilter(this);
    }
}

void StudyShortcuts::watchFunctionKeys(QWidget *mainWindow)
{
    m_mainWindow = mainWindow;
    if (qApp) {
        qApp->removeEventFilter(this);
        if (mainWindow)
            qApp->installEventFilter(this);
    }
}

bool StudyShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (m_mainWindow && watched->isWidgetType()) {
        const int code = virtualKeyOf(key);
        bool seen = false;
        functionKeyCommand(code, {}, &seen);
        // A key event travels up the widgets that ignore it and passes here each time; the
        // pause that follows a function key makes those passes do nothing.
        if (seen && QApplication::activeWindow() == m_mainWindow->window())
            functionKeyDown(code);
    }
    const bool standIn = m_standIn && watched == m_standIn;
    if (standIn && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab))
        return false;
    if (ACPRibbon::isKeyboardKey(key))
        return false; // the ribbon's, from wherever the focus stands
    if (watched->isWidgetType() && m_passers.contains(static_cast<QWidget *>(watched))) {
        switch (key->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return false; // the button's own
        default:
            // While a card is edited the keys are the button's, as the sink would pass them by.
            if (!sinkAccepts())
                return false;
            ClickAnswer2(virtualKeyOf(key), shiftStateOf(key->modifiers()));
            return true;
        }
    }
    if ((m_sink && watched == m_sink) || standIn) {
        if (sinkAccepts())
            ClickAnswer2(virtualKeyOf(key), shiftStateOf(key->modifiers()));
        // The sink is read-only: taking every key also keeps Tab from moving the focus away.
        return true;
    }
    return false;
}

bool StudyShortcuts::sinkAccepts() const
{
    return !m_sinkAccepting || m_sinkAccepting();
}

void StudyShortcuts::ClickAnswer2(int keyCode, int shift)
{
    if (keyCode >= 16 && keyCode <= 19)
        return; // Shift, Ctrl, Alt and Pause alone
    TmrShortKey.start();
    PendingKeyCode = keyCode;
    PendingShift = shift;
}

void StudyShortcuts::TmrShortKey_Timer()
{
    TmrShortKey.stop();
    const Action a = shortKeyAction(PendingKeyCode, PendingShift, m_viewState ? m_viewState() : ViewState{});
    if (a.command != NoCommand)
        emit triggered(a.command, a.argument);
}

bool StudyShortcuts::functionKeysPaused() const
{
    // While the hot key's add window waits, no function key is looked at either.
    return m_functionPause.isActive() || Timer4.isActive();
}

void StudyShortcuts::functionKeyDown(int keyCode)
{
    if (functionKeysPaused())
        return;
    bool seen = false;
    const Command c = functionKeyCommand(keyCode, m_viewState ? m_viewState() : ViewState{}, &seen);
    if (!seen)
        return;
    m_functionPause.start();
    if (c != NoCommand)
        emit triggered(c, 0);
}

GlobalHotKey::State StudyShortcuts::startHotKey(const QString &displayName)
{
    const GlobalHotKey::State state = m_hotKey.start(displayName);
    QString notice;
    if (state == GlobalHotKey::NotX11 || state == GlobalHotKey::NoDisplay)
        notice = QStringLiteral("hotkeyoff");
    else if (state == GlobalHotKey::GrabRefused)
        notice = QStringLiteral("hotkeytaken");
    const QString key = QLatin1String(HotKeyNoticeKey);
    if (GetDataValue(key) != notice)
        SetDataValue(key, notice);
    return state;
}

QString StudyShortcuts::hotKeyNotice()
{
    const QString notice = GetDataValue(QLatin1String(HotKeyNoticeKey));
    return notice.isEmpty() ? QString() : GetLangText(notice);
}

void StudyShortcuts::hotKeyFired()
{
    m_hotKey.SendCopyKeys();
    Timer4.start();
}

void StudyShortcuts::Timer4_Timer()
{
    Timer4.stop();
    if (!PastedData::clipboardHoldsText())
        return;
    if (!coreHooks().showAddCard)
        return;
    AddCardOpening opening;
    opening.keepOpen = 0; // the window closes after one card
    opening.pasteClipboard = true;
    coreHooks().showAddCard(opening);
}
