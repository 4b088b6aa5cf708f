#pragma once

#include <QString>

#include <functional>

// A wait of the start's on work that looks at a folder on a worker: a look-up on a share whose
// server stopped answering would hold the window's thread, with no window and no word, for as
// long as the share is away. The window's events go on meanwhile; once the work takes longer than
// a moment, a window says which folder it waits for, and its close (the close box, Escape, its
// button) is the user's word to end the program without waiting for the share.
namespace FolderWait {

// How long the work may take before the window shows: a folder that answers never shows it.
constexpr int ShownAfterMs = 500;

struct Texts
{
    QString title;
    QString waiting; // %1 is the folder
    QString end;     // the button's caption
};

// Runs the window's events until done() holds (true) or the user ends the wait (false); the work
// then goes on alone, on its worker. folder() says where the work looks now.
bool waitFor(const std::function<bool()> &done, const std::function<QString()> &folder, const Texts &texts);

} // namespace FolderWait
