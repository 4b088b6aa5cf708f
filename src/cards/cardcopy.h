#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// Copies a card into another set, for a user, with its group path, tags and files; with move the
// source card goes. box is the copy's box, or -1 to keep the box and both ask dates (a copy given
// a box is dated 1 January 1990). The files are copied first, the rows written in one
// transaction, and a moved card's files removed only after that: a failed copy changes nothing.
// Returns the new card's id; 0 when nothing was copied (no such card, the card already in the
// target set, or a file that could not be copied). Database failures throw DbError, with the
// files staged for the copy removed again.
int CopyFlashCard(int cardId, int targetSetId, int targetUserId, bool move, int box);

// The file work of copies and deletes run inside a caller's transaction: nothing is removed
// until the caller's transaction is stored, and what was put in place is taken back when it is
// rolled back. Pass the same log to every call, then call committed() or rolledBack() once.
class CardFileLog
{
public:
    void committed();
    void rolledBack();

private:
    friend int CopyFlashCards(const QList<qint64> &, int, int, bool, int, CardFileLog *,
                              const std::function<void(int)> &, QList<int> *);
    friend bool DeleteFlashCard(int, int, CardFileLog *);
    friend int DeleteFlashCards(const QList<qint64> &, int, CardFileLog *);
    // A file of a moved or deleted card: it goes only when no row of its set names it any more.
    struct Departing
    {
        int setId = 0;
        int folder = 0; // a MediaStore::Folder
        QString path;
    };
    QStringList m_placed;                          // copies put in place
    QList<std::pair<QString, QString>> m_setAside; // a target file set aside: (aside, target)
    QList<Departing> m_toRemove;                   // files of moved or deleted cards
};
int CopyFlashCard(int cardId, int targetSetId, int targetUserId, bool move, int box, CardFileLog *log);
// The same for many cards at once, in the order given (each card once): the files card by card,
// the rows in a few statements for all of them. A card that cannot be copied (missing, already
// in the target set, a file that cannot be copied or put in place) is left out. progress hears
// each card's place among cardIds once its files are in place, and may throw to give up.
// Returns how many were copied; newIds, when given, gets their new ids in order.
int CopyFlashCards(const QList<qint64> &cardIds, int targetSetId, int targetUserId, bool move, int box,
                   CardFileLog *log, const std::function<void(int)> &progress = {},
                   QList<int> *newIds = nullptr);

// Deletes a card of a set (0: the current set) with its media, text and in-text audio files.
// The row goes first; the files only once it is gone, and a file another row of the set still
// names stays (as it does when a card is moved away). False when there is no such card in
// that set.
bool DeleteFlashCard(int cardId, int setId);
bool DeleteFlashCard(int cardId, int setId, CardFileLog *log);
// The same for many cards of a set at once, in a few statements; returns how many were deleted.
int DeleteFlashCards(const QList<qint64> &cardIds, int setId, CardFileLog *log);

// The answers of many cards of a set (0: the current set), removed before the cards themselves
// when a delete goes in slices: when they are most of all answers, the answers' indexes are built
// again rather than kept up row by row. One transaction.
void DeleteFlashCardAnswers(const QList<qint64> &cardIds, int setId);

// The group of that name directly under parent (0: at the top) in a set, the oldest when there
// are several; 0 when there is none.
qint64 FindGroupNamed(const QString &name, qint64 parent, int setId);
