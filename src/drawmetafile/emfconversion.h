#pragma once

#include <string>

// An EMF turned into SVG by libemf2svg, which the program draws.
namespace EmfConversion {

// The work of converting the EMF, in the unit of WorkCount, from its records: a few for each of
// its bytes, and the font lookup of each of its texts.
double work(const std::string &bytes);

// Loads the font configuration, once for the drawing: the converter looks up the font of every
// text written as glyph numbers, as office programs write them.
void loadFonts();
// The converter's SVG; empty when it could not convert the EMF or its SVG is past MaxSvgBytes.
std::string toSvg(std::string &bytes);

} // namespace EmfConversion
