#pragma once

#include <QList>
#include <QString>

// The entries of a delay list ("Day{0.083,2,4,8,16}", "Day{" in any capitals), in days, as the
// stored lists were written: blanks are skipped, "." is the decimal point, an entry that is no
// number is 0, an empty entry ends the list, and a list without its "}" holds its first entry
// alone. At most 11 entries; none when there is no "Day{".
QList<double> DelayEntries(const QString &testMod);

// A delay list in words of the interface language, with its digits: "2 hours, 2 days, 4 days,
// 8 days, 16 days". An entry of 0 or less is "never"; a text that holds no list is shown as it
// is.
QString DelaysInWords(const QString &testMod);
