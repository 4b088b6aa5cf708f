// The study view's keys: the key sink that takes the keys while both card views are read-only,
// the kept key that acts 300 ms later, and the keyboard poll of the function keys.
#include "quendal.h"

#include "cards/speechclient.h"
#include "cardview/flashcard.h"

#include <QKeyEvent>

qint16 Quendal::virtualKeyOf(const QKeyEvent *e)
{
    const int k = e->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return qint16(k);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return qint16((e->modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return qint16(112 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Asterisk:
        return (e->modifiers() & Qt::KeypadModifier) ? 106 : 0;
    default:
        return 0;
    }
}

qint16 Quendal::shiftStateOf(Qt::KeyboardModifiers modifiers)
{
    qint16 s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= 1;
    if (modifiers & Qt::ControlModifier)
        s |= 2;
    if (modifiers & Qt::AltModifier)
        s |= 4;
    return s;
}

void Quendal::TxtKeyPress_KeyDown(qint16 keyCode, qint16 shift)
{
    if (m_session.CardShown && FlashCard1->Locked() && FlashCard2->Locked())
        ClickAnswer2(keyCode, shift);
}

bool Quendal::ClickAnswer2(qint16 &keyCode, qint16 &shift)
{
    if (keyCode >= 16 && keyCode <= 19)
        return true; // Shift, Ctrl, Alt and Pause alone
    TmrShortKey.start();
    PendingKeyCode = keyCode;
    PendingShift = shift;
    return true;
}

void Quendal::TmrShortKey_Timer()
{
    TmrShortKey.stop();
    const qint16 key = PendingKeyCode;
    const qint16 shift = PendingShift;
    const bool choiceCard = FlashCard1->flashMod() & FlashCard::ModeChooseAnswer;
    auto sideKey = [&](FlashCard *side) {
        if (shift == 1) {
            if (side->Audiofilename().isEmpty())
                side->RecAudioMnu_Click();
        } else if (shift == 2) {
            if (side->showState() == 1 && !side->isHidden()) {
                side->setLocked(false);
                side->setFocusPolicy(Qt::StrongFocus);
                side->SetFocus();
            }
        } else {
            side->Read(1);
        }
    };

    if (key >= 48 && key <= 57) {
        if (choiceCard) {
            qint16 c = key;
            FlashCard1->RTB_KeyPress(c);
        }
    } else if (key >= 96 && key <= 105) {
        if (choiceCard) {
            qint16 c = qint16(key - 48);
            FlashCard1->RTB_KeyPress(c);
        }
    } else if (key == 81) {
        if (shift == 2)
            DontAskMnu_Click();
    } else if (key == 13) {
        if (!CmdIKnow->isHidden())
            CmdIKnow_Click();
    } else if (key == 32) {
        cmdDontKnow_Click();
    } else if (key == 9) {
        FlashCard2->setShow(-1);
        FlashCard1->setShow(-1);
    } else if (key == 8) {
        CmdBack_Click();
    } else if (key == 65) {
        sideKey(FlashCard1);
    } else if (key == 66) {
        sideKey(FlashCard2);
    } else if (key == 35 || key == 88) {
        StopPlayback();
    } else if (key == 83) {
        if (shift == 2) {
            if (!FlashCard2->Locked())
                FlashCard2->CmdSave_Click();
            if (!FlashCard1->Locked())
                FlashCard1->CmdSave_Click();
        }
    }
    // Insert (the add-card window) and Ctrl+U / Ctrl+F (leaving the view) belong to the windows
    // of the program's other parts; they are reached through the ribbon's dispatch.
    else if (key == 45 || ((key == 85 || key == 70) && shift == 2)) {
        ribbonCommand(key == 45   ? QStringLiteral("key:Insert")
                      : key == 85 ? QStringLiteral("key:LogoutUser")
                                  : QStringLiteral("key:LogoutSet"));
    }
}

void Quendal::Timer3_Timer()
{
    if (Timer3.interval() > 500)
        Timer3.setInterval(100);
}

void Quendal::Timer4_Timer()
{
    Timer4.stop();
    Timer3.start();
}
