#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The cards a list key of the card list selects, with their entry texts:
// - "*All": the user's cards of the open set; "*Today": those enabled and asked today;
//   "*Not Passed": those of "*Today" now in box 1; "*List": the cards of a card id list;
// - "#" and a card id: that card, when it is the user's;
// - any other text: the user's cards of that title, first in the open set, then in the other sets
//   (their entries name the set).
// Only the order clauses the window offers are used; any other text stands for the card number.
class CardListQuery
{
public:
    enum class Kind { All, NotPassed, Today, List, CardId, Title };

    // The order every opener passes; only a list shown in it is recorded in the back history.
    static const QString DefaultOrder;

    struct Rows
    {
        QList<int> ids;
        QStringList texts; // unique without regard to case, in list order
    };

    // What a key asks for; cardId is set for "#" and a whole number. A "#" that is followed by
    // no whole number is a title.
    static Kind kindOf(const QString &key, int *cardId = nullptr);
    static bool isStarKey(Kind kind)
    {
        return kind == Kind::All || kind == Kind::NotPassed || kind == Kind::Today;
    }

    // The rows of a key in an order, for a user and the open set on a day (midnight). Throws
    // DbError.
    static Rows rows(const QString &key, const QString &order, const QString &listCardIds, int userId,
                     int setId, double today);

    // The SQL of an order clause the window knows; the card number for any other.
    static QString orderSql(const QString &order);
};
