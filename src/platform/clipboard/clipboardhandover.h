#pragma once

#include <chrono>

// What the program copied outlives it when the desktop runs a clipboard manager: the manager is
// asked to take the clipboard's data over at the end. The toolkit asks it too when it shuts down,
// and waits seconds for an answer; a manager that is slow or stuck (or the busy program behind
// it) would then hold the program's end. Here the manager is asked while the program's events
// still run, so that it can read the data, and waited for no longer than the bound; what it has
// not taken by then is given up, so that nothing is left for the toolkit to wait for.
namespace ClipboardHandover {

constexpr std::chrono::milliseconds Bound{1000};

// Hands the clipboard the program owns to the clipboard manager within bound, then gives up
// whatever the program still owns. Nothing happens when the program owns no clipboard, or off X.
void atProgramEnd(std::chrono::milliseconds bound = Bound);

} // namespace ClipboardHandover
