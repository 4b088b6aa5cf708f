#pragma once

#include <QString>

// What the parts of the ribbon share: its geometry and how a caption shows.
namespace RibbonParts {
// Geometry of the strip and the band, in pixels.
constexpr int TabTop = 2;
constexpr int TabGap = 2;
constexpr int TabPadding = 12;
constexpr int CloseTabWidth = 26;
constexpr int FirstTabLeft = 4;
constexpr int CatMargin = 3; // above and below the categories inside the band
constexpr int CatGap = 3;
constexpr int CatPadding = 4; // between a category's frame and its buttons
constexpr int CaptionStrip = 18;
constexpr int ButtonGap = 1;
constexpr int ButtonMinWidth = 44;
constexpr int ButtonPadding = 12;
constexpr int IconSize = 32;
constexpr int IconTop = 5;
constexpr int LineBreakWidth = 60; // a caption wider than this goes on two lines when it can
constexpr int GlyphWidth = 7;
constexpr int GlyphHeight = 4;
constexpr int DialogGlyphSize = 14;
constexpr int BandPictureExcess = 26;

const QString CloseTabCaption = QStringLiteral("^");

// "&&" shows as "&"; a lone "&" marks an access key (defined with the layout).
QString shownText(const QString &caption);
} // namespace RibbonParts
