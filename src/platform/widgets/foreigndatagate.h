#pragma once

#include <QClipboard>

class QWidget;

// Where another program's data meets the toolkit: one gate on the application, for every widget,
// ours or the toolkit's, in every window, the toolkit's own dialogs included. The toolkit would
// read another program's clipboard or drag on the window's thread and wait there for as long as
// that program takes (a hung program, a slow network drive). The gate stands in front of every
// event that makes a widget read it, and reads it through PastedData, within its bounds, while the
// window paints, saying what failed: the paste keys and the middle button (into a one-line box,
// LinePaste, or a box of several lines), the pop-up menus (built without asking the clipboard),
// drags that enter, move and drop (DroppedData), and a screen reader's paste
// (ScreenReaderPaste). Shift+F10 opens a control's pop-up menu, as the menu key does; a menu opened
// by either key has its first item chosen.
namespace ForeignDataGate {

// Installs the gate once, on the application, before the first window.
void install();

// Pastes the clipboard (or the selection) into a control that takes text, as its own paste would
// but within the bounds: at position when one is given (a screen reader's), else at its cursor.
// False when nothing was put in, or control takes no text.
bool paste(QWidget *control, QClipboard::Mode mode = QClipboard::Clipboard, int position = -1);

// Puts text another program hands over in a call of its own (a screen reader's or a dictation
// tool's insert, or its replacement or removal of a box's text) into a control that takes text, as a
// paste of that text would: in place of the characters from start to end (positions of the
// control's text as a screen reader counts them; end -1: to the end; start -1: in place of the
// selection, at the cursor), within the same bounds, and refused and said as the paste is. False
// when nothing was changed.
bool insertText(QWidget *control, const QString &text, int start, int end);
// Whether insertText takes text into control: a one-line box (an editable combo box's line and a
// number box's among them) or a box of several lines.
bool takesText(const QObject *control);

// A box of several lines whose own paste and drop read through PastedData (a card side's box): the
// gate leaves its keys, middle button and menu to it.
void readsForItself(QWidget *box);

} // namespace ForeignDataGate
