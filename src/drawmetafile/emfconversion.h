#pragma once

#include <string>

// An EMF turned into SVG by libemf2svg, which the program draws.
namespace EmfConversion {

// Loads the font configuration, once for the drawing: the converter looks up the font of every
// text written as glyph numbers, as office programs write them.
void loadFonts();
// The converter's SVG; empty when it could not convert the EMF or its SVG is past MaxSvgBytes.
std::string toSvg(std::string &bytes);

} // namespace EmfConversion
