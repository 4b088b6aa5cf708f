#pragma once

#include <QImage>

class QWidget;

// The picture of the last screen capture, shared by the capture window and the windows that
// open it (and by the card view's picture paste and drops). Null means none: the capture window
// empties it when it opens, so it is null after a cancelled capture.
QImage &CapturedPicture();

// Copies a rectangle of the screen (twips, screen coordinates) into the hidden picture box named
// "PicCapture" of window. False when the window has no such box or the display refuses to be
// read (a Wayland session gives no picture of other windows).
bool CaptureScreenArea(QWidget *window, int left, int top, int width, int height);
