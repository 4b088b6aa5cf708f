#include "chooseanswer.h"

#include "cards/detailtags.h"

#include <QStringList>

std::optional<ChooseAnswer::Verdict> ChooseAnswer::digit(const QString &detail, QChar digit)
{
    try {
        QStringList answers;
        const int n = GetDetailAnswers(detail, answers);
        const QString bracketed = QStringLiteral("(") + digit + QStringLiteral(")");
        const QString closed = QString(digit) + QStringLiteral(")");
        for (int k = 1; k <= n && k < answers.size(); ++k) {
            const QString lower = answers.at(k).toLower();
            if (lower != bracketed && lower != closed)
                continue;
            const QString right = GetDetailCorrectAnswer(detail);
            if (lower == right.toLower())
                return Verdict{true, std::nullopt};
            return Verdict{false, right};
        }
    } catch (...) {
        // A detail that cannot be read picks nothing.
    }
    return std::nullopt;
}

std::optional<ChooseAnswer::Verdict> ChooseAnswer::click(const QString &detail, const QString &clicked)
{
    QString right;
    try {
        right = GetDetailCorrectAnswer(detail);
    } catch (...) {
        right.clear();
    }
    if (clicked.isEmpty() || right.isEmpty())
        return std::nullopt;
    if (clicked == right)
        return Verdict{true, std::nullopt};
    return Verdict{false, right};
}

ChooseAnswer::Verdict ChooseAnswer::picture(int picked, int rightPicture)
{
    return Verdict{picked == rightPicture, std::nullopt};
}

bool ChooseAnswer::keyCounts(float seconds)
{
    const bool counts = seconds - m_lastKey >= 1.0f;
    m_lastKey = seconds;
    return counts;
}
