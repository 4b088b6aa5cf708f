#pragma once

#include <QString>
#include <optional>

// The pick of an answer in choose-answer mode (a generated test, or a card of the user's own
// choose-answer mode), held from the card view's call until the study view's answer timer acts on
// it, after the card view's handler has returned. The answer then goes in as I know or I don't
// know of the real card, as if the card itself had been answered.
class TestAnswer
{
public:
    enum Outcome { Wrong = 0, Right = 1 };
    enum Reaction { NoReaction, ClickIKnow, ClickDontKnow };

    // Keeps the outcome (1 right, 0 wrong) and the right answer's text, replacing any held pick;
    // the study view then starts its answer timer.
    void ClickAnswer(int outcome, const std::optional<QString> &rightAnswer = std::nullopt);
    bool isPending() const { return m_pending; }
    int outcome() const { return m_outcome; }

    // What the answer timer does with the held pick, given the id of the side-A view: a right pick
    // on a card of the user's own (id above 0) shows "%225%" first, a generated test (id -1)
    // nothing; a wrong pick shows "%226%" and the right answer on a second line (empty from the
    // picture test). Returns the answer button to click; any other outcome, or nothing held, gives
    // NoReaction. The held pick is used up.
    Reaction TmrAns(int sideAViewId);

private:
    bool m_pending = false;
    int m_outcome = -1;
    std::optional<QString> m_rightAnswer;
};
