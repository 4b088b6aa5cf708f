#pragma once

#include <QMap>
#include <QString>

class TestDataFolder;

// Two users. The current one has the open set "Words" and a second set "Other"; the other user
// has a set "Theirs". Cards by name (c1 ...), with titles that repeat in any letter case, an
// untitled card, an apostrophe, brackets, and cards asked today or yesterday:
//   Words: c1 "Apple" (box 1, today), c2 "apple" (box 2, today), c3 untitled (box 1, yesterday),
//          c4 "Tree" (box 1, today, disabled), c5 "Tree" (box 1, today), c6 "Tree", c7 "It's",
//          c8 "f(x)", c9 "f(x)"; numbered 1 to 9 in that order, c9 without side B.
//   Other: c10 "Apple".   Theirs: c11 "Apple", c12 "Secret".
struct CardListFixture
{
    int user = 0;
    int otherUser = 0;
    int set = 0;
    int otherSet = 0;
    int theirSet = 0;
    QMap<QString, int> ids;

    void make(TestDataFolder &data);
    // Key texts with "{c5}" standing for that card's id.
    QString expand(QString text) const;
    static int addCard(int user, int set, int number, const QVariant &title, int box, double lastAsk,
                       bool disabled = false, int flashMod = 1);
};
