#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

class QTextDocument;

// The text of a document as the RTF fixtures give it: one line per paragraph, a line break as
// U+2028, a picture as U+FFFC; line ends at the end dropped.
QString documentText(const QTextDocument &doc);
// The expected text of a fixture, line ends at the end dropped.
QString fixtureText(const QString &name);
QByteArray fixtureRtf(const QString &name);
QString fixtureDir();
// The document position of needle; "anchor|needle" finds needle after anchor. -1 when missing.
int findInDocument(const QTextDocument &doc, const QString &needle);
// The format of the character at position.
QTextCharFormat formatAt(const QTextDocument &doc, int position);
// Checks one property of the characters (and their paragraph) of needle, written as
// "bold", "!bold", "italic", "underline", "strike", "super", "fg=#rrggbb", "bg=#rrggbb", "nofg",
// "nobg", "family=Name", "size=10.5", "align=0..3", "rtl", "ltr", "list=disc|decimal", "nolist",
// "li=", "ri=", "fi=" (twips), "image=WxH". Returns an empty text when it holds, else why not.
QString checkFormat(const QTextDocument &doc, const QString &needle, const QString &check);
// A line per paragraph (direction, alignment, indents, list) and per run of characters (text,
// font, size, styles, colours, picture size): equal documents give equal signatures.
QString documentSignature(const QTextDocument &doc);

// The names of the document's pictures, in order.
QStringList pictureNames(const QTextDocument *doc);
// The name of the first picture of the document; empty when it has none.
QString firstPicture(const QTextDocument *doc);
// A picture of noise, which neither PNG nor JPEG makes much smaller, as the bytes of format.
QByteArray noisePicture(QSize size, const char *format, int quality = -1);
class RichTextBox;
// Fills the box with words until its RTF takes about held characters, the caret at the end: a
// card side with that much of its bound used.
void fillSide(RichTextBox &box, int held);
