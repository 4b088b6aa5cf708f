#pragma once

#include <QDateTime>
#include <QString>

// Delay lists ("Day{0.083,2,4,8,16}"): entry b is the number of days a card waits after "I know"
// from box b; entry 0 also after "I don't know". Index 10 and above, and an entry that is missing,
// 0 or negative, mean never (SerialDate::Never).

// The next ask date for a card's delay list and an entry index, from now.
double GetNextAskDate(const QString &testMod, int index);
// The same from a given moment (the serial day of its date plus its time of day).
double GetNextAskDate(const QString &testMod, int index, const QDateTime &moment);

// The due rule: enabled, in a box above 0, and now at or past the next ask date.
bool IsDue(bool disabled, int boxNumber, double nextAskDate, double now);
