#pragma once

#include "workcount.h"

#include <string>

// A WMF drawn by libwmf into a canvas of pixels, within the bounds of platform/metafilebounds.h.
namespace WmfDrawing {

// Draws the WMF, charging its records' work (WmfWorkMeter), and writes the canvas's width and
// height (32 bits each) and its pixels, row by row, 32 bits each as 0xffRRGGBB, in this machine's
// byte order, to the file descriptor out; nothing unless it is Drawn. A write that fails makes it
// NotDrawn.
DrawingResult draw(std::string &bytes, int out, WorkCount &work);

} // namespace WmfDrawing
