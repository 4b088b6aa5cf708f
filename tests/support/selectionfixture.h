#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

class TestDataFolder;

// A small set for the tests of card selection: groups g5 > g7 > g9, g8 (empty) and g6, cards by
// letter (a to h and n: boxes, dates, a disabled card, another user's card, a new card), tags T
// (on b, c) and B (on b only), and tag E without cards; a second set with one due card.
struct SelectionFixture
{
    int set = 0;
    int user = 0;
    QMap<QString, int> ids; // cards by letter, groups ("g5", ...) and tags ("T", ...)

    static SelectionFixture make(TestDataFolder &data);
    static int addCard(int set, int user, int box, double next, bool disabled = false);
    static int addGroup(int set, const QString &name, const QVariant &parent, int sort);
    static void link(int group, int card);
    // A set of about 2,500 more cards due in box 4, none grouped.
    void addManyDue() const;

    // The letter of a card id, "none" for 0.
    QString card(int id) const;
    // The sorted letters of an id list "(1,2,...)".
    QString names(const QString &list) const;
};
