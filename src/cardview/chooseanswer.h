#pragma once

#include <QString>

#include <optional>

// Choose-answer mode decided without a window: which of a card's answers (kept in its detail
// text) a digit key or a click picks, and whether it is the right one. The card view shows the
// answers and passes the verdict to its host.
class ChooseAnswer
{
public:
    struct Verdict
    {
        bool right = false;
        std::optional<QString> rightAnswer; // the right answer's text, with a wrong text answer
    };

    // The answer numbered by a digit key ("(d)" or "d)"), judged; none when no answer carries the
    // digit or the detail cannot be read.
    static std::optional<Verdict> digit(const QString &detail, QChar digit);
    // An answer clicked in the text, judged; none when the detail holds no right answer to compare
    // with (the view then offers to make the clicked one the right answer).
    static std::optional<Verdict> click(const QString &detail, const QString &clicked);
    // The pick of a picture test (1-based numbers).
    static Verdict picture(int picked, int rightPicture);

    // Digit keys count one second apart: true when a key at `seconds` (since midnight) counts.
    // Every key renews the time, also one that did not count.
    bool keyCounts(float seconds);

private:
    float m_lastKey = -2;
};
