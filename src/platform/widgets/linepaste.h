#pragma once

#include <QClipboard>
#include <QKeySequence>

class QAction;
class QContextMenuEvent;
class QDropEvent;
class QLineEdit;
class QMenu;
class QMimeData;
class QObject;
class QWidget;

// Pastes into the toolkit's one-line boxes (a line edit, and the line of an editable combo box or
// a number box), taken through PastedData as a card side's paste is; ForeignDataGate sends every
// road there: Ctrl+V, Shift+Insert, the pop-up menu's Paste, the middle button's paste of the
// selection, a screen reader's paste, and text another program drops. The toolkit would read
// another program's clipboard on the window's thread and wait for it there, however long the
// program takes; its pop-up menu even reads the clipboard to show whether Paste may be chosen,
// so the menu is built here, with the toolkit's texts, and Paste may always be chosen in a box
// that may be edited. Text longer than the box takes is refused and said, not cut.
namespace LinePaste {

// The line a control's typing goes to: the box itself, or the line of an editable combo box or of
// a number box, whose keys and menu come to the control that holds it; nullptr for others.
QLineEdit *lineOf(QObject *control);
// Shows the pop-up menu of such a control (a number box's with its steps) where event asks: true
// when control is one.
bool showMenu(QWidget *control, const QContextMenuEvent *event);
// Pastes the text of the clipboard (or the selection) into edit at its cursor, within the bound of
// a card side's text and the length the box takes; text past either is refused and said. False
// when nothing was put in.
bool paste(QLineEdit *edit, QClipboard::Mode mode = QClipboard::Clipboard);
// Puts the text of data into edit at its cursor (in place of its selection), as paste does.
bool insert(QLineEdit *edit, const QMimeData *data);
// Puts text another program drops into edit where it is dropped, as paste does.
void drop(QLineEdit *edit, QDropEvent *event);

// An item of a text box's pop-up menu, with the key that does the same as the toolkit writes it
// (none for QKeySequence::UnknownKey), and its object name.
QAction *menuItem(QMenu *menu, const QString &text, QKeySequence::StandardKey key, bool enabled,
                  const char *name);

} // namespace LinePaste
