#pragma once

#include <functional>

class QWidget;

// Where the focus goes when a window closes and the one below it becomes active again (or a menu
// closes over it): to the control that had it, when a screen reader can name that control; else
// to the control it names as its stand-in; else to the first control of its view a screen reader
// can name. Moving the focus tells the screen reader of it. A key sink, hidden from screen
// readers, and a status line holding the focus are no such control: after a window over them
// closes, the screen reader hears of a control, not of nothing. Installed with the screen
// reader texts (InstallScreenReaderText()).
namespace FocusReturn {

void install();

// A control the user can act on that takes the focus, shown in its window, and that a screen
// reader reads by a name: no static text, pane or key sink.
bool isNamedControl(const QWidget *control);

// A window whose closing gives no focus back by this rule: a pause that only holds the keys for
// a moment, out of sight (a desktop may place it on the screen all the same).
void passOver(QWidget *window);

// Names the control that takes the focus in holder's place when the focus comes back to holder
// (a key sink) from a window that closed; nullptr or a control no screen reader can name leaves
// the choice to the rule.
void setStandIn(QWidget *holder, std::function<QWidget *()> standIn);

} // namespace FocusReturn
