#pragma once

#include <QList>
#include <QString>

#include <functional>

// The report's changes to a snapshot of ticked cards. Each runs in one transaction: it is stored
// whole, or (cancelled, or failed with DbError) not at all. The progress callback is told how many
// cards are done and returns false to cancel.
namespace TickedCards {

using Progress = std::function<bool(int done)>;

enum Outcome { Done, Cancelled };

Outcome setDisabled(const QList<qint64> &ids, bool disabled, const Progress &progress = {});
// Puts the cards into a box, due at once (both ask dates `now`) and enabled.
Outcome setBox(const QList<qint64> &ids, int box, double now, const Progress &progress = {});
// Stores the delay list framed as "Day{...}".
Outcome setTestDelays(const QList<qint64> &ids, const QString &delays, const Progress &progress = {});
// Links each card to each tag it does not carry yet.
Outcome addTags(const QList<qint64> &ids, const QList<qint64> &tags, int setId,
                const Progress &progress = {});
Outcome removeTags(const QList<qint64> &ids, const QList<qint64> &tags, const Progress &progress = {});
// Moves or copies the cards with their files (a copy goes to box 0, dated 1 January 1990; a move
// keeps box and dates). Files are removed only once the rows are stored, and copies put in place
// are taken back on a cancel or a failure. moved counts the cards that were moved or copied (a
// card already in the target set is left alone).
Outcome moveOrCopy(const QList<qint64> &ids, int targetSetId, int targetUserId, bool move, int *moved,
                   const Progress &progress = {});
// Deletes the cards with their history, links and files; the files go once the rows are gone.
Outcome deleteCards(const QList<qint64> &ids, int setId, const Progress &progress = {});
// Numbers the listed cards in the order given: 1, 2, ... when they are the whole set; otherwise
// (a filtered list) they share out the numbers they hold, smallest first, so the set's other
// cards keep theirs and no two cards of the set come to share a number.
Outcome renumber(const QList<qint64> &listed, int setId, const Progress &progress = {});

// The card id list of the ticked rows handed to other windows: "(42,7)", "" when none.
QString idListText(const QList<qint64> &ids);

} // namespace TickedCards
