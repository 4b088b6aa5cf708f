#pragma once

#include <functional>

class QWidget;

// Where the focus goes when a window closes and the one below it becomes active again (or a menu
// closes over it): to the control that had it, when a screen reader can name that control; else
// it stays on a key sink that names a stand-in, which a screen reader is told of in its place;
// else it goes to the first control of its view a screen reader can name. Moving the focus tells
// the screen reader of it. A key sink, hidden from screen readers, and a status line holding the
// focus are no such control: after a window over them closes, the screen reader hears of a
// control, not of nothing. Installed with the screen reader texts (InstallScreenReaderText()).
namespace FocusReturn {

void install();

// A control the user can act on that takes the focus, shown in its window, and that a screen
// reader reads by a name: no static text, pane or key sink.
bool isNamedControl(const QWidget *control);

// A window whose closing gives no focus back by this rule: a pause that only holds the keys for
// a moment, out of sight (a desktop may place it on the screen all the same).
void passOver(QWidget *window);

// Names the control a screen reader is told of in holder's place (a key sink) when the focus
// comes back to holder from a window that closed: the focus stays on holder, whose keys work at
// once, and the stand-in reads as focused while holder keeps it. With no stand-in a screen reader
// can name (nullptr), the focus goes to the first named control of holder's view.
void setStandIn(QWidget *holder, std::function<QWidget *()> standIn);

// The stand-in a screen reader was told of in place of focus, a key sink that has kept the focus
// since; nullptr for any other control.
QWidget *speakerFor(const QWidget *focus);

} // namespace FocusReturn
