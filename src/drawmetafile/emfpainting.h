#pragma once

#include "platform/metafilebounds.h"

#include <string>

// An EMF's SVG, as the converter wrote it, painted into a canvas of pixels here, where the
// drawer's bounds hold: the painting of one stroked path cannot be stopped once it runs.
namespace EmfPainting {

// What painting needs that it would load later: the toolkit, its fonts and its picture readers,
// made ready before the drawer gives up what drawing never needs.
void prepare(int &argc, char **argv);
// Whether the SVG holds only what the drawing may hold: its bitmaps PNG or JPEG data, within
// MaxPixels together; no file or address; no link but from a use to a bitmap.
bool svgWithinBound(const std::string &svg);
// Paints the SVG into a canvas of the size given and writes it to the file descriptor out, as
// WmfDrawing writes a WMF's, its pixels 0xAARRGGBB premultiplied; false when it could not.
bool paint(const std::string &svg, const MetafileBounds::Canvas &canvas, int out);

} // namespace EmfPainting
