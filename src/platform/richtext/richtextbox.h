#pragma once

#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <optional>

// The rich text box: a text control that edits rich text and offers its text, RTF and selection
// the way the program's windows use them. Positions (SelStart, SelLength, Find, charFromPos) count
// the characters of Text, in which every line break is the two characters CR LF. Colours are
// values red + 256 * green + 65536 * blue; indents are in twips. A format getter answers nullopt
// when the selection mixes several values. Tab types a TAB; Ctrl+Tab and Ctrl+Shift+Tab leave the box.
class RichTextBox : public QTextEdit
{
    Q_OBJECT

public:
    // Options of Find; they add up.
    enum FindOption { FindWholeWord = 2, FindMatchCase = 4, FindNoHighlight = 8 };

    explicit RichTextBox(QWidget *parent = nullptr);

    // A word (a run of text without a blank) longer than this has the box break its lines
    // anywhere instead of between words: the toolkit's layout looks for the end of the word at
    // each of its lines, in time that grows with the square of the word's length (a word of
    // 128 KB held the window for nearly two seconds, one of 1 MB for two minutes).
    static constexpr int MaxWrappedWord = 4096;
    // The longest run of text without a blank in text.
    static qsizetype longestWord(QStringView text);

    // The plain text, line breaks as CR LF, a picture as the one character that holds its place.
    // Setting it replaces the whole content.
    QString Text() const;
    void setText(const QString &text);
    // The words of the text, as a side's plain text, the title proposed from it and its search
    // words take them: Text without the characters that hold its pictures' places. Whether a
    // text is empty is asked of Text, never of its words: a picture alone is no empty text.
    QString PlainText() const;
    static QString plainTextOf(const QString &text);
    // The whole content as RTF. Set: RTF, or plain text when the value does not begin with "{\rtf".
    QString TextRTF() const;
    void setTextRTF(const QString &rtf);
    // The same, every paragraph then given these left and right indents, all in one layout.
    void setTextRTF(const QString &rtf, int leftIndentTwips, int rightIndentTwips);
    // Loads a file: RTF as such, anything else as plain text (UTF-8, or UTF-16 with a byte-order mark).
    // Only a plain file of at most maxBytes is read; false, and the box unchanged, for anything
    // else.
    bool LoadFile(const QString &path, qint64 maxBytes);

    int SelStart() const;
    // Puts the caret there (beyond the end: at the end) with nothing selected.
    void setSelStart(int start);
    int SelLength() const;
    // Selects so many characters from SelStart (as far as the end).
    void setSelLength(int length);
    QString SelText() const;
    // Replaces the selection; the new text takes the format of the first replaced character (of
    // the caret when nothing is selected) and ends with the caret after it.
    void setSelText(const QString &text);
    QString SelRTF() const;
    // Replaces the selection with RTF (plain text when the value is no RTF).
    void setSelRTF(const QString &rtf);

    std::optional<bool> SelBold() const;
    void setSelBold(bool on);
    std::optional<bool> SelItalic() const;
    void setSelItalic(bool on);
    std::optional<bool> SelUnderline() const;
    void setSelUnderline(bool on);
    std::optional<bool> SelStrikeThru() const;
    void setSelStrikeThru(bool on);
    std::optional<int> SelColor() const;
    void setSelColor(int color);
    // The back colour (highlight) of the selection; -1 for none, or when the selection mixes
    // several. Setting -1 removes it.
    int SelBackColor() const;
    void setSelBackColor(int color);
    std::optional<QString> SelFontName() const;
    void setSelFontName(const QString &name);
    std::optional<double> SelFontSize() const;
    void setSelFontSize(double points);

    // Paragraph formats of every paragraph the selection touches.
    // Alignment: 0 left, 1 right, 2 centre (3 justified, which RTF from other programs may hold).
    std::optional<int> SelAlignment() const;
    void setSelAlignment(int alignment);
    std::optional<bool> SelBullet() const;
    // A paragraph that gets a bullet keeps its first line where it was and moves its text
    // BulletIndent further, the bullet standing in that room.
    void setSelBullet(bool on);
    // Indent of the first line from the left.
    std::optional<int> SelIndent() const;
    void setSelIndent(int twips);
    // How much further the lines after the first start.
    std::optional<int> SelHangingIndent() const;
    void setSelHangingIndent(int twips);
    std::optional<int> SelRightIndent() const;
    void setSelRightIndent(int twips);
    // Gives every paragraph these left and right indents, unless all of them have them already;
    // one step, and the caret and selection stay where they are.
    void setWholeIndents(int leftTwips, int rightTwips);
    int BulletIndent() const;
    void setBulletIndent(int twips);
    std::optional<bool> selRightToLeft() const;
    void setSelRightToLeft(bool rightToLeft);

    // Looks for text from start up to end (-1: the end of the text) and returns where it
    // begins, or -1. Unless FindNoHighlight is given, a find is selected.
    int Find(const QString &text, int start = 0, int end = -1, int options = 0);

    // A locked box lets the user read and select but not change the text. It shows the text as
    // a print lays it out: a picture that goes on to the next line after words has a line break
    // before it, for the layout alone (no character of Text, of its positions or of the RTF), so
    // the words stand in a line of their own height, the picture below.
    bool Locked() const;
    void setLocked(bool locked);
    int BackColor() const;
    void setBackColor(int color);

    // The character position nearest to a point of the viewport.
    int charFromPos(const QPoint &point) const;
    // Paints the text as the box lays it out (at the width of its text area, also when the box
    // was never shown) from the painter's origin, without background or frame.
    void paintText(QPainter &painter);
    // Asks for the copies the text's pictures are painted from, at the size the box shows them,
    // before they are painted (a text loaded while the box is covered or not shown yet): a box not
    // shown lays its text out at the width of its text area first. A box that was never given a
    // size asks for nothing: its pictures are made when they are first painted.
    void makePicturesAhead();
    bool canUndo() const;

    // Between positions of Text and positions of document(). A text position between the CR
    // and the LF of a line break is taken as the one before the break, or after it with roundUp.
    int toTextPosition(int documentPosition) const;
    int toDocumentPosition(int textPosition, bool roundUp = false) const;

    // Many selections and edits in a row, as a conversion of thousands of pieces of one long
    // paragraph makes them: between beginEdits() and endEdits() the selection members work on a
    // cursor of their own in one edit block, so that no edit or selection lays the paragraph out
    // again (each would cost its whole length); endEdits() gives the box that cursor and lays the
    // text out once. Calls nest.
    void beginEdits();
    void endEdits();

    // Puts pasted or dropped data in at the caret, as the paste does: rich text, else a picture,
    // else plain text, each within its bound (PasteLimits), checked before the data is read
    // whole. Data past its bound is refused and the refusal said (PastedData::refuse): false,
    // and the box unchanged; false too when nothing of it can be taken.
    bool pasteWithin(const QMimeData *source);
    // Puts a picture the program holds in at the caret, as a paste of it would, stored within
    // what the text has left of its bound; a picture for which no stored form fits is refused and
    // that said. False when it was not put in. encoded: the bytes (a PNG's or a JPEG's) the
    // picture was read from, kept as they are where they fit, and a JPEG made smaller stays one.
    bool insertPicture(const QImage &picture, const QByteArray &encoded = {});
    // Selects from one position of document() to another (a line break is one character there),
    // without a pass over the text.
    void selectDocumentRange(int from, int to);

Q_SIGNALS:
    // The content changed (text or formats), by the user or by code.
    void Change();
    // The caret or the selection moved.
    void SelChange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The cursor the selection members work on: the box's own, or that of beginEdits().
    QTextCursor editCursor() const;
    void setEditCursor(const QTextCursor &cursor);
    void mergeSelection(const QTextCharFormat &modifier);
    void beginLoad();
    void endLoad();
    void checkSelection();
    // Chooses how lines break after a change of the text from position (in document()).
    void checkLongWords(int position, int removed, int added);
    // The line breaks a locked box lays before pictures that went on to the next line: put in
    // as the text is laid out now (those of before taken out first), and taken out. Neither is a
    // change of the text: no Change, no undo step (the undo history starts anew when one was
    // made), the caret and selection where they were in the text.
    void placeLayoutBreaks();
    void removeLayoutBreaks();
    void editLayout(const std::function<void()> &edit);
    // Whether the character at a position of document() is such a break.
    bool layoutBreakAt(int position) const;

    std::optional<QTextCursor> m_edits;
    int m_editDepth = 0;
    int m_quiet = 0;
    int m_bulletIndent = 360;
    int m_lastAnchor = -1;
    int m_lastPosition = -1;
    bool m_longWords = false;   // the text holds a word longer than MaxWrappedWord
    int m_layoutBreaks = 0;     // the layout breaks the text holds
    QTimer m_layoutBreaksTimer; // places them again after a change of the layout
};
