#pragma once

#include <QClipboard>

class QLineEdit;

// Pastes into the toolkit's one-line boxes (a line edit, and the line of an editable combo box or
// a number box), in every window, taken through PastedData as a card side's paste is: Ctrl+V,
// Shift+Insert, the pop-up menu's Paste, the middle button's paste of the selection and text
// another program drops. The
// toolkit would read another program's clipboard on the window's thread and wait for it there,
// however long the program takes; its pop-up menu even reads the clipboard to show whether Paste
// may be chosen, so the menu is built here, with the toolkit's texts, and Paste may always be
// chosen in a box that may be edited.
namespace LinePaste {

// Installs the filter that takes those pastes, once, on the application.
void install();
// Pastes the text of the clipboard (or the selection) into edit at its cursor, within the bound
// of a card side's text; text past it is refused and said. False when nothing was put in.
bool paste(QLineEdit *edit, QClipboard::Mode mode = QClipboard::Clipboard);

} // namespace LinePaste
