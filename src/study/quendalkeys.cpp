// The study view's keys: what the keyboard's commands do to the view. The key sink, the kept key
// that acts 300 ms later and the function keys are StudyShortcuts'.
#include "quendal.h"
#include "studyshortcuts.h"

#include "cards/speechclient.h"
#include "cardview/flashcard.h"

bool Quendal::ClickAnswer2(int keyCode, int shift)
{
    m_shortcuts->ClickAnswer2(keyCode, shift);
    return true;
}

StudyShortcuts::ViewState Quendal::shortcutState() const
{
    StudyShortcuts::ViewState state;
    state.choiceCard = FlashCard1->flashMod() & FlashCard::ModeChooseAnswer;
    state.iKnowVisible = !CmdIKnow->isHidden();
    const auto side = [](const FlashCard *f) {
        return StudyShortcuts::SideState{f->showState() == 1, !f->isHidden(), !f->Audiofilename().isEmpty()};
    };
    state.sideA = side(FlashCard1);
    state.sideB = side(FlashCard2);
    state.cardShown = m_session.CardShown;
    return state;
}

void Quendal::runShortcut(int command, int argument)
{
    const auto sideOf = [this](int side) { return side == 1 ? FlashCard1 : FlashCard2; };
    switch (StudyShortcuts::Command(command)) {
    case StudyShortcuts::NoCommand:
        break;
    case StudyShortcuts::PickAnswer: {
        qint16 c = qint16(argument);
        FlashCard1->RTB_KeyPress(c);
        break;
    }
    case StudyShortcuts::DontAskMenu:
        DontAskMnu_Click();
        break;
    case StudyShortcuts::IKnow:
        if (!CmdIKnow->isHidden())
            CmdIKnow_Click();
        break;
    case StudyShortcuts::DontKnow:
        cmdDontKnow_Click();
        break;
    case StudyShortcuts::RevealBoth:
        FlashCard2->setShow(-1);
        FlashCard1->setShow(-1);
        break;
    case StudyShortcuts::Undo:
        CmdBack_Click();
        break;
    case StudyShortcuts::RecordAudio:
        sideOf(argument)->RecAudioMnu_Click();
        break;
    case StudyShortcuts::EditSide: {
        FlashCard *side = sideOf(argument);
        side->setLocked(false);
        side->setFocusPolicy(Qt::StrongFocus);
        side->SetFocus();
        break;
    }
    case StudyShortcuts::ReadSide:
        sideOf(argument)->Read(1);
        break;
    case StudyShortcuts::StopPlayback:
        StopPlayback();
        break;
    case StudyShortcuts::SaveSides:
        if (!FlashCard2->Locked())
            FlashCard2->CmdSave_Click();
        if (!FlashCard1->Locked())
            FlashCard1->CmdSave_Click();
        break;
    // Insert (the add-card window) and Ctrl+U / Ctrl+F (leaving the view) belong to the windows
    // of the program's other parts; they are reached through the ribbon's dispatch.
    case StudyShortcuts::AddCards:
        ribbonCommand(QStringLiteral("key:Insert"));
        break;
    case StudyShortcuts::LogoutUser:
        ribbonCommand(QStringLiteral("key:LogoutUser"));
        break;
    case StudyShortcuts::LogoutSet:
        ribbonCommand(QStringLiteral("key:LogoutSet"));
        break;
    case StudyShortcuts::DontAskAgain:
        DontAskAgain();
        break;
    case StudyShortcuts::AskTomorrow:
        MnuAskTomorrow_Click();
        break;
    case StudyShortcuts::RevealCovered:
        if (FlashCard1->showState() == 1 && FlashCard2->showState() == 1)
            break;
        StopPlayback();
        FlashCard2->setShow(1);
        FlashCard1->setShow(1);
        break;
    }
}
