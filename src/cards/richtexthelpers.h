#pragma once

#include <QString>

class RichTextBox;

// Helpers every window uses on card texts: paragraph directions of a rich text box, cleaning of
// plain text, and formatting a whole text as RTF.

// Gives every paragraph of the box the direction of its first letter of a script written one way
// (blanks, digits, punctuation, quotation marks and dashes are passed over): right to left for
// Arabic script and the other right-to-left scripts, left to right for Latin and the others. A
// paragraph without such a letter takes the direction of the text's last character when it is the
// last paragraph; a middle paragraph whose text from that letter is at most three characters long
// keeps its direction. The caret ends in the last paragraph that was changed.
void SetTextDirection(RichTextBox &box);
// Gives the paragraphs under the selection the direction (1 right to left, any other value left
// to right), and the paragraph holding the selection start the matching alignment (right or
// left). The selection stays as it was.
void SetParagraphDirection(qint16 direction, RichTextBox &box);
// The text without CR and LF at its start and end.
QString TrimEnters(const QString &text);
// The text without blanks at its start and end; line breaks and other spaces stay.
QString TrimBlanks(const QString &text);
// Every CR LF, then every other CR or LF, as one blank.
QString EntersToSpaces(const QString &text);
// The first line: leading characters up to code 14 skipped, then the characters up to the first
// one below code 14.
QString GetFirstLine(const QString &text);
// The box's text in full Unicode.
QString GetUnicodeText(const RichTextBox &box);
// The RTF of text (RTF, or plain text) with one font, size (points), colour (red + 256 * green +
// 65536 * blue), underline, bold, alignment (0 left, 1 right, 2 centre) and italic on all of it.
QString FormatRtf(const QString &text, const QString &fontName, float fontSize, qint32 color, bool underline,
                  bool bold, qint16 alignment, bool italic);
