#pragma once

#include <functional>

#include <QByteArrayView>
#include <QStringView>
#include <QTextFormat>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;

// Reads RTF into a QTextDocument in one pass over the text. Text that is no RTF (does not begin
// with "{\rtf") is taken as plain text, each CR LF, CR or LF ending a paragraph.
//
// How the document carries what RTF says:
// - paragraphs: layout direction always set (\ltrpar or \rtlpar); \ql and \qr as absolute left and
//   right, \qc, \qj; \li, \ri, \fi in pixels (15 twips to a pixel);
// - list paragraphs join a QTextList (bullet or number style); their negative \fi is kept in
//   ListFirstIndentProperty, so that Qt draws the marker in that room;
// - \line is U+2028 inside the paragraph;
// - each picture is a TextPicture: the PNG bytes it is written back with, and a copy made once at
//   the size it is shown at for layout and painting.
class RtfReader
{
public:
    static constexpr int ListFirstIndentProperty = QTextFormat::UserProperty + 0x101;

    static bool isRtf(QStringView text);
    static bool isRtf(QByteArrayView data);

    // Replaces the whole content of doc. A last \par before the end of the document ends the
    // last paragraph rather than opening an empty one, so written and read text stay the same.
    // finish, when given, changes the new content before it is laid out (in the same step).
    static void read(QStringView rtf, QTextDocument *doc, const std::function<void()> &finish = {});
    static void read(QByteArrayView rtf, QTextDocument *doc);

    // Replaces the selection of cursor. Each paragraph ended inside the RTF takes its own
    // paragraph format; the text after the last paragraph end joins the paragraph at the cursor
    // and keeps that paragraph's format. The cursor ends after the inserted text.
    static void insert(QStringView rtf, QTextCursor &cursor);
    static void insert(QByteArrayView rtf, QTextCursor &cursor);

    // Inserts plain text as the reader takes it: CR LF, CR and LF end paragraphs, control
    // characters are dropped. The text takes the given format, or the one at the cursor.
    static void insertPlain(QTextCursor &cursor, const QString &text);
    static void insertPlain(QTextCursor &cursor, const QString &text, const QTextCharFormat &format);
};
