#pragma once

#include "workcount.h"

#include "platform/pictures/metafilebounds.h"

#include <string>

// An EMF's SVG, as the converter wrote it, painted into a canvas of pixels here, where the
// drawer's bounds hold: the painting of one stroked path cannot be stopped once it runs. The
// painting is a module of its own (emfpaintingmodule.cpp, beside the drawer), loaded for EMF alone.
namespace EmfPainting {

// Loads the module and makes ready what painting would load later (the toolkit, its fonts, its
// picture readers), before the drawer gives up what drawing never needs. False without the module.
bool prepare(int &argc, char **argv);
// Paints the SVG into a canvas of the size given and writes it to the file descriptor out, as
// WmfDrawing writes a WMF's, its pixels 0xAARRGGBB premultiplied, charging the work of reading and
// painting it (EmfWorkMeter); NotDrawn when it could not, or the SVG holds what a drawing may not
// (a file or an address; bitmaps beyond MaxPixels or of another kind than PNG and JPEG; links but
// from a use to a bitmap).
DrawingResult paint(const std::string &svg, const MetafileBounds::Canvas &canvas, int out, WorkCount &work);

} // namespace EmfPainting
