#pragma once

#include <QtGlobal>

class RichTextBox;

// The background highlight of a rich text box's selection, shared by the card view and the bulk
// formatting window. Colours are values red + 256 * green + 65536 * blue.

// The back colour of the selection; -1 when it has none (or mixes several).
int GetSelBackColor(const RichTextBox &box);
// Sets the back colour of the selection; -1 removes it.
void SetSelBackColor(RichTextBox &box, int color);
// The colour value of a colour that may be a system colour (0x80000000 + the system colour's
// index); -1 when it cannot be translated.
int TranslateColor(qint64 color);
