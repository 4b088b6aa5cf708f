#pragma once

#include <QString>

// A test run with QUENDAL_TEST_FONTS=fallback sees the fonts of a common desktop that has
// Droid Sans Fallback and Noto Sans Mono (fonts-droid-fallback, fonts-noto-mono) but not Noto's
// other faces (fonts-noto-core, hidden when installed). There the interface font lacks the
// direction isolates and Noto Sans Mono, a fallback font, draws them. QUENDAL_EXTRA_FONTS may name
// one more folder of fonts, searched through (for example the packages unpacked by dpkg-deb -x),
// on a machine that does not have them installed. Called before the application object exists:
// from a test's initMain().
void useTestFontSet();

// Whether this run uses that font set.
bool fallbackFontSet();

// Empty when the font set is the one asked for, else what is wrong with it.
QString fontSetProblem();
