// Choose-answer mode: answers kept in the card's detail text, picked by digit keys and clicks (the
// picks are ChooseAnswerView's), and the card options that change the card's mode bits and delay list.
#include "flashcard.h"

#include "flashcardhost.h"
#include "hostcall.h"

#include "cards/detailtags.h"
#include "cards/richtexthelpers.h"
#include "core/corehooks.h"
#include "platform/richtext/richtextbox.h"

#include <QTextCursor>

void FlashCard::buildChoices()
{
    m_choices = new ChooseAnswerView(Picture1);
    connect(m_choices, &ChooseAnswerView::answered, this, [this](const ChooseAnswer::Verdict &verdict) {
        // A failing host must not end the event handling.
        callHostGuarded(host(), [&](FlashCardHost &h) { return h.ClickAnswer(verdict); });
    });
}

void FlashCard::RTB_KeyPress(qint16 &keyAscii)
{
    if (m_choices->digitKey(detail1, keyAscii, (m_flashMod & ModeChooseAnswer) && RTB->Locked()))
        keyAscii = 0;
}

QString FlashCard::GetCurrentAnswer()
{
    try {
        const QString plain = RTB->Text();
        if (plain.size() <= 2 || !RTB->SelUnderline().value_or(false))
            return QString();
        const int caret = RTB->SelStart();
        int s = caret;
        while (s > 0 && underlinedBefore(s))
            --s;
        int e = caret;
        while (e < plain.size() && underlinedBefore(e))
            ++e;
        // The run ends before the first character that is not underlined; an answer that closes
        // the text keeps its last character.
        const int end =
            (e >= plain.size() && underlinedBefore(int(plain.size()))) ? int(plain.size()) : e - 1;
        if (end <= s)
            return QString();
        return TrimEnters(plain.mid(s, end - s));
    } catch (...) {
        return QString();
    }
}

void FlashCard::AddAnswersMnu_Click()
{
    const QString selected = RTB->SelText();
    if (selected.size() < 2)
        return;
    try {
        setDetail(AddDetailAnswer(detail1, selected));
    } catch (const std::exception &) {
        showSaveFailure();
        return;
    }
    // Read mode afresh, with the new answer underlined.
    setLocked(false);
    setLocked(true);
}

void FlashCard::SetCorrectMnu_Click()
{
    const QString answer = GetCurrentAnswer();
    if (answer.size() <= 1)
        return;
    try {
        setDetail(SetDetailCorrectAnswer(detail1, answer));
    } catch (const std::exception &) {
        showSaveFailure();
    }
}

void FlashCard::ChooseAnswerMnu_Click()
{
    setFlashMod(m_flashMod & ModeChooseAnswer ? m_flashMod - ModeChooseAnswer
                                              : m_flashMod + ModeChooseAnswer);
    if (RTB->Locked()) {
        setLocked(false);
        setLocked(true);
    }
    focusRtb();
}

void FlashCard::ClearAnswersMnu_Click()
{
    try {
        setDetail(ClearDetailAnswers(detail1));
    } catch (const std::exception &) {
        showSaveFailure();
    }
    setLocked(true);
    focusRtb();
}

void FlashCard::ClearCorrectMnu_Click()
{
    try {
        setDetail(SetDetailCorrectAnswer(detail1, QString()));
    } catch (const std::exception &) {
        showSaveFailure();
    }
    focusRtb();
}

void FlashCard::SideBMnu_Click()
{
    setFlashMod(m_flashMod & ModeSideB ? m_flashMod - ModeSideB : m_flashMod + ModeSideB);
}

void FlashCard::ChangeTestMnu_Click()
{
    const auto &ask = coreHooks().showTestDelays;
    if (ask) {
        const QString chosen = ask(m_testMod, window());
        if (!chosen.isEmpty()) {
            try {
                setTestMod(QStringLiteral("Day{") + chosen + QStringLiteral("}"));
            } catch (const std::exception &) {
                showSaveFailure();
            }
        }
    }
    focusRtb();
}
