#include "testanswer.h"

#include "cards/flashcardside.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"

void TestAnswer::ClickAnswer(int outcome, const std::optional<QString> &rightAnswer)
{
    m_pending = true;
    m_outcome = outcome;
    m_rightAnswer = rightAnswer;
}

TestAnswer::Reaction TestAnswer::TmrAns(int sideAViewId)
{
    if (!m_pending)
        return NoReaction;
    m_pending = false;
    const int outcome = m_outcome;
    const QString rightAnswer = m_rightAnswer.value_or(QString());
    m_outcome = -1;
    m_rightAnswer.reset();
    switch (outcome) {
    case Right:
        if (sideAViewId > 0)
            ShowMsgBox(GetLangText(QStringLiteral("%225%")), 64, QStringLiteral("Congratulations!"));
        return ClickIKnow;
    case Wrong:
        ShowMsgBox(GetLangText(QStringLiteral("%226%")) + QLatin1String("\r\n") + rightAnswer, 16,
                   QStringLiteral("Oops!"));
        return ClickDontKnow;
    default:
        return NoReaction;
    }
}

StudySession::AnsweredCard TestAnswer::answeredCard(const FlashCardSide &sideA)
{
    return {sideA.boxNumber, sideA.testMod, sideA.guid};
}

bool TestAnswer::record(StudySession &session, Reaction reaction, const FlashCardSide &sideA)
{
    if (!session.CardShown || reaction == NoReaction)
        return false;
    if (reaction == ClickIKnow)
        session.recordKnown(answeredCard(sideA));
    else
        session.recordNotKnown(answeredCard(sideA));
    return true;
}
