#pragma once

#include "dueindex.h"

#include <QString>
#include <array>
#include <optional>

// What the study view keeps while a set is studied, and the writes of its answers: choosing the
// next card, drawing new cards into box 1, the four answers with their history rows, and the
// undo of answers. It needs no window; the study view shows what it decides.
class StudySession
{
public:
    enum UndoAction { UndoNotKnown = 1, UndoKnown = 2, UndoDontAskAgain = 3, UndoAskTomorrow = 4 };
    enum AnswerCode {
        AnswerKnown = 0,
        AnswerNotKnown = 1,
        AnswerDontAskAgain = 2,
        AnswerSetBox = 3,
        AnswerUndone = 128
    };
    enum NewCardsResult { NewCardsDrawn = 0, NothingToShow = 1, FilterDropped = 2 };

    static constexpr int UndoCapacity = 900;

    struct UndoEntry
    {
        int flashcardId = 0;
        int box = 0;
        int action = 0;
    };

    // The card as the side-A view shows it when it is answered: its box before the answer, its
    // delay list and its GUID (a generated test carries the real card's).
    struct AnsweredCard
    {
        int box = 0;
        QString testMod;
        QString guid;
    };

    bool CardShown = false;
    int KnownCount = 0;
    int NotKnownCount = 0;
    int PendingNewCards = 0;
    int CurrentFlashcardId = 0;
    std::array<UndoEntry, 1001> UndoEntries{};
    int UndoTop = 0;

    // The four answers for CurrentFlashcardId; each writes the card and its history row in one
    // transaction and pushes one undo entry. Throws CardGone, writing nothing, when the card is no
    // longer in the open set (another window moved or deleted it); DbError when the database
    // refuses.
    void recordKnown(const AnsweredCard &card);
    void recordNotKnown(const AnsweredCard &card);
    void recordDontAskAgain(const AnsweredCard &card);
    void recordAskTomorrow(const AnsweredCard &card);

    // Takes back the newest answer: the card gets its box back, enabled and due at once, its
    // answer's history row is marked undone once, and the counter of its kind goes down. Nothing
    // when the list is empty. A box set by hand is no answer and is not taken back.
    std::optional<UndoEntry> undo();

    // The first due card of the open set in its test order under the active filters; 0 if none.
    int nextDueCard();
    // The card nextDueCard() will give once the card `leaving` is answered, drawn now so that it
    // can be made ready meanwhile; 0 if none would be due.
    int drawNextAfter(int leaving);
    // The cards due now under the active filters.
    int countDue();
    // Whether the cards, their groups or tags, or the filters changed since the session last
    // looked (another window added, moved or changed cards).
    bool cardsChanged() const;
    // "Card n of m" as the status line shows it.
    QString statusCaption();

    // Draws new cards into box 1 when nothing is due, asking how many (and whether to drop a
    // filter that hides them all).
    int AddNewFlashcards();

    void pushUndo(int action, int flashcardId, int box);

    DueIndex &index() { return m_index; }

private:
    void answer(const AnsweredCard &card, int undoAction);
    int newCardsQueryCount(bool withTags);
    DueIndex m_index;
};
