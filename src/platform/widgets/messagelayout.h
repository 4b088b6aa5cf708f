#pragma once

#include <QString>

class QChar;
class QFontMetrics;

// How a message box lays out the paths in its text. A path stands in a message kept left to right
// (isolatePath()) with nothing put inside it, so that it is copied out whole and read as one piece;
// it is kept on one line by the box instead.

// The text as a message box shows it: each span kept left to right that holds a "/" or a "\" (a
// path, at whose separators and blanks a line could break) stands on a line of its own, with the
// punctuation that follows it, so that a box as wide as that line shows it whole. The characters
// of the span stay as they are.
QString pathsOnOwnLines(const QString &text);

// The widest piece of a text, laid out as pathsOnOwnLines() lays it, that a line cannot break: a
// word, or a line that holds a path. A box at least this wide breaks no path.
int widestUnbrokenPiece(const QFontMetrics &metrics, const QString &text);

// The text with its numbers written in the digits of a language whose zero is zero (such as "۰"),
// a "." between two digits as its decimal point: a number a message was given in plain digits
// reads as the interface language writes numbers. Left as they are: what stands in an isolate (a
// path, a title, a time), and a number that belongs to Latin words, joined to one ("MP3",
// "Ctrl+8", "quendal2.db") or standing among them on its line ("Morvik Quendal 2"). A zero of
// "0" leaves the text as it is.
QString numbersInDigits(const QString &text, QChar zero, QChar decimalPoint);
