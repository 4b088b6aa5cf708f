#pragma once

#include <QString>

// One row of a card's answer history (`flashcardhistory`): an answer of the study view, or a box
// set by hand in a card view. Every row names the user logged in, the same rule the set file
// import follows for the rows it copies in, so that whose answers a row holds is never lost.
namespace AnswerHistory {
// Writes the row; throws DbError. The caller runs it inside the transaction of its card update.
void add(int cardId, int box, double askDate, int answer, int setId, const QString &guid);
} // namespace AnswerHistory
