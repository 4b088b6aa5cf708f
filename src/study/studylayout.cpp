#include "studylayout.h"

#include "core/cardpairlayout.h"

#include <algorithm>
#include <cmath>

QRect StudyLayout::Box::kept() const
{
    return QRect(int(std::lround(left)), int(std::lround(top)), int(std::lround(width)),
                 int(std::lround(height)));
}

StudyLayout::Places StudyLayout::places(const Sizes &s)
{
    Places p;
    const double W = s.width;
    const double H = s.height;
    const double R = s.ribbon;
    const double S = StatusHeight;
    const double G = s.group;

    if (s.hasGroup)
        p.group = Box{0, R + Gap, G, H - R - S - Gap};

    // Where side A stands once placed: a step with a negative size leaves it where it was.
    const auto keptSideA = [&] { return p.sideA.placeable() ? p.sideA.kept() : s.sideAKept; };
    if (s.sideBHidden) {
        const double A = std::round(H - R - S - Gap);
        const double B = std::round(W - Gap - G);
        p.sideA = Box{G, R + Gap, B, A};
        p.sideB = p.sideA;
    } else if (s.stacked) {
        const double B = std::round(W - Gap - G);
        const double A = std::round(H - R - S - 2 * Gap);
        p.sideA = Box{G, R + Gap, B,
                      CardPairLayout::firstLength(A * s.shareStacked / 100.0, A, s.minHeightA, s.minHeightB)};
        const QRect a = keptSideA();
        const double h2 = A - a.height();
        p.sideB = Box{G, R + A - h2 + 2 * Gap, B, h2};
        p.stackedSplitter = true;
        p.splitter = Box{double(a.left()), double(a.top() + a.height()), double(a.width()), SplitterHeight};
    } else {
        const double B = std::round(W - 2 * Gap - G);
        const double A = std::round(H - R - S - Gap);
        p.sideA =
            Box{G, R + Gap,
                CardPairLayout::firstLength(B * s.shareSideBySide / 100.0, B, s.minWidthA, s.minWidthB), A};
        const QRect a = keptSideA();
        const double w2 = B - a.width();
        p.sideB = Box{G + B - w2 + Gap, R + Gap, w2, double(a.height())};
        p.sideBySideSplitter = true;
        p.splitter = Box{double(a.left() + a.width()), double(a.top()), SplitterWidth, double(a.height())};
    }

    p.status = Box{-Gap, H - S, W + 2 * Gap, S};
    const double stripWidth = p.status.kept().width();
    const double stripLeft = -Gap;
    p.picture = Box{W - s.picture - 60, s.ribbonBand + 60, s.picture, s.picture};

    // The answer buttons in their own panel: I Know (with its stand-in under it), I don't know,
    // more, undo; the panel centred in the strip.
    p.iKnow = Box{0, 0, 1500, ButtonHeight};
    p.dontKnow = Box{1560, 0, 1500, ButtonHeight};
    p.more = Box{3120, 0, 450, ButtonHeight};
    p.undo = Box{3630, 0, 900, ButtonHeight};
    const double buttonsLeft = (stripWidth - ButtonsWidth) / 2;
    p.buttons = Box{buttonsLeft, 75, ButtonsWidth, ButtonHeight};
    // In a narrow window the user button and the card counter give way to the answer buttons
    // between them rather than lie over them.
    p.user = Box{240, 75, std::clamp(buttonsLeft - Gap - 240, 0.0, 2400.0), ButtonHeight};
    const double counterRight = W - Gap - stripLeft;
    const double counterLeft = std::max(counterRight - 3000, buttonsLeft + ButtonsWidth + Gap);
    p.counter = Box{counterLeft, 30, std::max(0.0, counterRight - counterLeft), 270};
    p.audio = Box{counterLeft, 330, std::max(0.0, counterRight - counterLeft), 210};
    p.keySink = Box{0, -500, 150, 285};
    return p;
}

StudyLayout::Band StudyLayout::band(double viewWidth, double bandHeight, double dontKnowWidth,
                                    double knowWidth, double tabsEnd)
{
    Band b;
    const double dkLeft = viewWidth - Gap - dontKnowWidth;
    const double kLeft = dkLeft - Gap - knowWidth;
    b.dontKnow = Box{dkLeft, 0, dontKnowWidth, bandHeight};
    b.know = Box{kLeft, 0, knowWidth, bandHeight};
    const double roomLeft = tabsEnd + Gap;
    const double roomRight = kLeft - Gap;
    b.nameRoom = std::max(0.0, roomRight - roomLeft);
    b.name = Box{roomLeft, 0, roomRight - roomLeft, bandHeight};
    return b;
}

StudyLayout::Box StudyLayout::nameBox(const Band &band, double viewWidth, double nameWidth)
{
    const double roomLeft = band.name.left;
    const double roomRight = band.name.left + band.name.width;
    const double n = std::min(nameWidth, band.nameRoom);
    const double left = std::clamp((viewWidth - n) / 2.0, roomLeft, std::max(roomLeft, roomRight - n));
    return Box{left, 0, n, band.name.height};
}
