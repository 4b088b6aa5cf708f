#pragma once

#include <QString>

class RichTextBox;

// Turns HTML markup that stands as plain text in a rich text box into formatting of that box, in
// place: the tags leave the text and the text between them takes bold, italic, colours, font
// faces, bullets and line breaks; dictionary links ("bword://") become bold, blue, underlined
// words. It works only through the box's selection, so nothing the markup names (pictures, style
// sheets, links) is ever loaded.
void HtmlToRtf(RichTextBox &box);

// The text without its blanks (character 32).
QString RemoveSpaces(const QString &text);
// The value of an attribute in the text of a tag, quoted with either quote or unquoted; empty
// when it is missing. For "color" a colour written "#rrggbb" or by one of the sixteen HTML names
// comes back as the number red + 256 * green + 65536 * blue in decimal, anything else as "-1".
QString GetHtmlAttribute(const QString &tag, const QString &name);
