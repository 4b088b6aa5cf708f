#pragma once

class QWidget;

// What screen readers are told about the program's controls, and what they may do with them.
// Installed once, before the first window: a label is named by its text without the invisible
// marks that keep pieces of it in their direction or on one line (spokenText), so that a title, a
// path or a time is read as its words. A control's action (a press, a toggle, an edit) is carried
// out after the screen reader has its answer; behind an open modal window it does nothing, and
// neither does a click or a key made up for a control there.
void InstallScreenReaderText();

// Whether a control's window lies below an open modal window, which (with the windows it opened:
// its menus, its own dialogs) alone takes input then.
bool blockedByModal(const QWidget *control);

// A control that only takes the keys for its window (a key sink): screen readers neither read it
// nor find it focused. Installs the screen reader texts when that has not been done.
void hideFromScreenReaders(QWidget *control);

// A window that warns (a message of an error or a danger): screen readers announce it as an alert.
void readAsAlert(QWidget *window);
