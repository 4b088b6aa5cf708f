#pragma once

#include <string>

// A WMF drawn by libwmf into a canvas of pixels, within the bounds of platform/metafilebounds.h.
namespace WmfDrawing {

enum class Result {
    Drawn,
    NotDrawn,   // damaged, of no size, or not drawn within the time
    TooMuchWork // it asks for more pixels painted than MaxWmfWork
};

// Draws the WMF and writes the canvas's width and height (32 bits each) and its pixels, row by
// row, 32 bits each as 0xffRRGGBB, in this machine's byte order, to the file descriptor out;
// nothing unless it is Drawn. A write that fails makes it NotDrawn.
Result draw(std::string &bytes, int out);

} // namespace WmfDrawing
