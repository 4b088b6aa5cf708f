#pragma once

#include <QString>
#include <optional>

class QTextCursor;
class RichTextBox;

// Formats chosen in the spreadsheet and re-formatting windows; a value left empty changes nothing.
struct TextFormats
{
    enum Direction { LeftToRight = 0, RightToLeft = 1, ByContent = 2 };

    std::optional<QString> font;
    std::optional<double> size; // points
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<int> color;     // red + 256 * green + 65536 * blue
    std::optional<int> backColor; // -1: no back colour
    std::optional<int> alignment; // 0 left, 1 right, 2 centre
    std::optional<Direction> direction;

    // The character formats (font, size, bold, italic, colours) on a selection, in one step; an
    // empty selection changes nothing.
    void applyCharacters(QTextCursor &selection) const;

    // The whole text of a side as the spreadsheet window formats it: the character formats and the
    // alignment, then the direction. A direction of its own leaves the alignment alone; by content,
    // each paragraph takes the direction and alignment of its first significant character.
    void applyToWhole(RichTextBox &box) const;

    // The selection as the re-formatting window formats it: the character formats, the direction
    // (with its alignment) of the paragraphs it touches, then the alignment. A direction by content
    // always acts on the whole box; anything else needs a selection.
    void applyToSelection(RichTextBox &box) const;

    bool isEmpty() const;
};
