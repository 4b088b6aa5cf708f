#pragma once

#include <cmath>

// Rich text measures lengths in twips; the text boxes lay out at 96 pixels to the inch.
constexpr double kTwipsPerPixel = 15.0;

inline int twips(double pixels)
{
    return int(std::lround(pixels * kTwipsPerPixel));
}
