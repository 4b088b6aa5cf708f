#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// Where a card view's parts go, worked out from sizes alone so that it can be checked without a
// window. Sizes and places are twips (15 to a pixel) unless a name says pixels.
class CardGeometry
{
public:
    static constexpr double Margin = 120;      // the content area's left, and its bottom margin
    static constexpr double StripWidth = 3555; // the command strip on one row
    static constexpr double StripRow = 675;
    static constexpr double SplitterHeight = 105;
    static constexpr double AreaTop = 780; // the content's top below a one-row header

    // The header: the command strip beside the box button, stepped down when the side label
    // needs the room, or on rows of its own below the button when the view is too narrow.
    struct Header
    {
        bool stripBeside = true;
        QRectF strip;                // twips
        double flowWidth = 0;        // the width the strip's buttons flow in
        double bottom = 0;           // where the format bar or the content starts
        double labelsEnd = 0;        // where the labels beside the strip end
        bool labelStepsDown = false; // the strip stepped down beside the box button
    };
    static Header header(double viewWidth, double labelWidth);

    // The text and media panes of the content area (top and height given): one pane, or two
    // split by a share (percent) of the height, text on top when the share is negative.
    struct Panes
    {
        bool twoPanes = false;
        double textTop = 0, textHeight = 0;
        double mediaTop = 0, mediaHeight = 0;
        double splitTop = 0;
    };
    static Panes panes(int sideType, int percent, double top, double height);

    // The origins of the command strip's five places (full screen, video, picture, audio, text)
    // in a strip of the width given, and the number of rows they take.
    struct StripPlaces
    {
        QList<QPointF> origins;
        int rows = 1;
    };
    static StripPlaces stripPlaces(double width);
    static constexpr double stripPlaceWidth(int place)
    {
        constexpr double widths[] = {540, 555, 765, 765, 750};
        return widths[place];
    }

    // Groups of the given widths (pixels) flowed into rows of `width` pixels: their origins and
    // the height of all rows.
    struct Flow
    {
        QList<QPoint> origins;
        int height = 0;
    };
    static Flow flowGroups(const QList<int> &groupWidths, int width, int rowHeight, int gap, int top);

    // A picture shown whole in a panel, as large as fits and centred (pixels).
    static QRect fitted(const QSizeF &picture, const QSizeF &panel);
    // A picture at its own size, centred in the panel (pixels; it may stick out on every side).
    static QRect centred(const QSizeF &picture, const QSizeF &panel);
    // The place of one of the six pictures of a picture test: three columns of two (pixels).
    static QRect testPicture(int index, const QSizeF &picture, const QSizeF &panel);
    // Where a picture larger than its panel goes when dragged by `moved` twips from its place:
    // no gap at any edge, and moves of ten twips or less ignored per direction.
    static QPoint panned(const QRect &pictureTwips, const QRect &panelTwips, const QPoint &moved,
                         const QPoint &pixelPos);

    // A split share as the view keeps it: 0 (the side's default) stays, anything else keeps its
    // sign within 20 to 80.
    static int share(int percent);
    // The share a splitter released `moved` twips from where it was pressed gives, in a view of
    // the height given; none for a release without real movement.
    static std::optional<int> draggedShare(double viewHeight, const QRect &splitterTwips, int moved,
                                           int percent);
    // The share with the text and media panes swapped.
    static int swappedShare(int percent);

    // Pixels from twips edges: edges are rounded, not sizes, so that adjacent panes meet.
    static QRect toPixels(double left, double top, double width, double height);
    static QRect toTwips(const QRect &pixels);

    // The number a text starts with, as stored layouts and settings give it ("5", "0.5").
    static double leadingNumber(const QString &text);
    // A side layout from its text: a number above 1 rounded, else 1 (text).
    static int sideType(const QString &text);
};
