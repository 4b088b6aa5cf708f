#pragma once

#include <functional>

class QWidget;

// A screen reader's paste into a text box (PasteText of the accessibility bus's editable text):
// the toolkit would read the clipboard on the window's thread before it pastes, and wait there for
// as long as the program that holds it takes. That call is answered here, at once, and the paste
// made through paste once the screen reader has its answer, if the box still takes text then. Its
// insert (InsertText) is taken here too: the toolkit would make the text as long as the call says
// before anything measured it; it goes to the box's editable text, which takes it through the gate.
// Every other call on the bus goes on to the toolkit.
namespace ScreenReaderPaste {

// Stands in front of the toolkit's answers on the accessibility bus whenever screen readers are
// served; once is enough.
void install(std::function<bool(QWidget *control, int position)> paste);

} // namespace ScreenReaderPaste
