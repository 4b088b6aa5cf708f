#pragma once

#include <QWidget>

// Asks for the window's close as a window manager does for its close box, Alt+F4 or a taskbar's
// Close (WM_DELETE_WINDOW), from an X connection of its own; false without one.
bool closeLikeWindowManager(WId window);
