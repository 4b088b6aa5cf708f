#pragma once

#include <QRect>

#include <optional>

// Where the study view's parts go, worked out from sizes alone so that it can be checked without
// a window: the group panel on the left, the two card views (one above the other, side by side,
// or side A alone) with the splitter between them, the status strip with the answer buttons at
// the bottom, the user picture, and the counters and set name on the ribbon's band. Sizes and
// places are twips (15 to a pixel); a right-to-left view mirrors them when it places them.
class StudyLayout
{
public:
    static constexpr double Gap = 120;            // between the ribbon, the panel and the views
    static constexpr double StatusHeight = 600;   // S: the status strip
    static constexpr double SplitterWidth = 120;  // the bar between views side by side
    static constexpr double SplitterHeight = 100; // the bar between stacked views
    static constexpr double ButtonHeight = 450;
    static constexpr double ButtonsWidth = 4530; // I know, I don't know, more and undo

    // A control's place as the view asks for it: lengths may be fractions of a twip (the view
    // rounds them as it places them), and a negative size leaves the control where it was.
    struct Box
    {
        double left = 0, top = 0, width = 0, height = 0;
        bool operator==(const Box &) const = default;
        bool placeable() const { return width >= 0 && height >= 0; }
        // The rectangle the view keeps for a box it placed.
        QRect kept() const;
    };

    struct Sizes
    {
        double width = 0, height = 0; // the view's
        double ribbon = 0;            // R: the ribbon's height as it stands (expanded or not)
        double ribbonBand = 0;        // the band of the tabs, the counters and the set name
        bool hasGroup = false;        // a group panel stands on the left
        double group = 0;             // G: its width, 0 without one
        bool sideBHidden = false;     // side A alone takes the area of both
        bool stacked = false;         // side B below side A, else beside it
        int shareStacked = 50;        // side A's share of the height, per cent, when stacked
        int shareSideBySide = 50;     // and of the width, when side by side
        // The least each view needs (its header and a line of text), kept whatever the share.
        double minHeightA = 0, minHeightB = 0, minWidthA = 0, minWidthB = 0;
        double picture = 0; // the user picture's side
        QRect sideAKept;    // where side A stands now, kept for a step that is skipped
    };

    struct Places
    {
        std::optional<Box> group; // none without a group panel
        Box sideA, sideB;
        bool stackedSplitter = false, sideBySideSplitter = false; // the one shown, if any
        Box splitter;
        Box status;
        Box picture;
        // In the status strip.
        Box iKnow, dontKnow, more, undo, buttons, user, counter, audio;
        Box keySink; // above the visible area
    };
    static Places places(const Sizes &s);

    // The counters and the set name on the ribbon's band: the counters at its trailing end, the
    // name between the tabs and the counters, centred on the view when it can be. Widths in twips;
    // tabsEnd is where the tabs end, from the band's leading edge.
    struct Band
    {
        Box dontKnow, know, name;
        double nameRoom = 0; // the room the name may take, for cutting a name too long for it
    };
    static Band band(double viewWidth, double bandHeight, double dontKnowWidth, double knowWidth,
                     double tabsEnd);
    // The set name's box once its text (nameWidth twips) is known.
    static Box nameBox(const Band &band, double viewWidth, double nameWidth);
};
