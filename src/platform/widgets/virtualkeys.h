#pragma once

#include <Qt>

class QKeyEvent;

// Key events as the program's shortcut tables know them: virtual-key codes (65 for A, 13 for
// Enter, 112 for F1, 96 to 105 for the keypad digits, 106 for the keypad's *), 0 for a key no
// table uses. On another keyboard layout (Persian letters) a letter key gives the Latin letter
// of its place, so that Ctrl+E and the A/B keys still work.
int VirtualKeyCode(const QKeyEvent *event);
// The shift state of modifiers: 1 Shift, 2 Ctrl, 4 Alt, summed.
int KeyShiftState(Qt::KeyboardModifiers modifiers);
