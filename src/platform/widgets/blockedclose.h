#pragma once

class QWidget;

// The window manager's close of a window (its close box, Alt+F4, a taskbar's Close) while a modal
// window of this program's is open. The toolkit drops it, as a window that a modal window blocks
// takes no input; the main window's close ends the program, and a modal window that another
// program's window hides (the About window behind the browser its link started) would keep it
// running unseen. A followed window's close is called then, once the events run again, as the
// toolkit calls it without a modal window; what becomes of the modal windows is the window's to
// decide (the main window asks each to close). On X only; elsewhere nothing changes.
namespace BlockedClose {

// Follows the window manager's close of window for as long as window lives.
void follow(QWidget *window);

} // namespace BlockedClose
