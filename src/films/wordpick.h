#pragma once

#include <QString>

// A letter of a word that a click picks: A to Z in either case, or any character beyond ASCII
// (letters of other scripts, accented letters). Digits, blanks, apostrophes, hyphens and other
// punctuation end a word.
bool IsWordChar(QChar c);
// The word around a caret position of a text (the caret just before or after it counts); empty
// when the run of word characters there is shorter than two.
QString WordAtCaret(const QString &text, int caret);
