#pragma once

#include <functional>

class QObject;

// What a drop opens (a window, a question, a message) comes after the drop: the program the data
// was dragged from learns that its drop is over only when the drop's handler returns, and its drag
// stays stuck till then; a nested loop run inside the drop would also outlive what it was dropped
// on. A drop handler takes the data and hands the rest to run().
namespace AfterDrop {

// Runs what once the drop being handled has returned to the event loop that delivered it, unless
// context has gone meanwhile.
void run(QObject *context, std::function<void()> what);

} // namespace AfterDrop
