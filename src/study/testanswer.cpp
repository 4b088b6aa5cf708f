#include "testanswer.h"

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
