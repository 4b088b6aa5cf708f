#pragma once

#include <QString>

class QTextDocument;

// What a printed side A carries beyond the card's own side: a group label and empty lines above
// its text, and a small detail line over the lower left of the card.

// The label of card number n for groups of size g (not 0): "#n" for 1, else "Unit u #k".
QString GroupLabel(int n, int g);

// The run's detail line: empty unless asked for, else the product name with the set's and the
// user's names, each cut when long.
QString DetailLine(bool wanted, const QString &setName, const QString &userName);

// Puts the group label (g not 0) and e empty lines in front of side A's text, in Times New Roman
// 8.25 pt with a plain left-to-right paragraph, the text's own first paragraph keeping its format.
// Nothing unless e > 0 or g > 0.
void AddLabelLines(QTextDocument &doc, int n, int g, int e);
