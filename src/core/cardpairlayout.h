#pragma once

#include <QHash>
#include <QRect>
#include <QString>
#include <Qt>

class QWidget;

// The places a window gave its controls, in twips, and the steps every window holding a pair of
// card views (side A and side B) takes with them: full screen of one view and the splitter drags.
// A view moved out of sight keeps its place here, so full screen can tell where it stood.
class CardPairLayout
{
public:
    static constexpr int OffScreenTop = -40000; // a card view moved out of sight by full screen

    // A splitter bar of the window, hidden until a layout shows it: horizontal between stacked
    // views, vertical between views side by side. The window filters its mouse events.
    static QWidget *newSplitter(QWidget *window, const QString &name, Qt::Orientation orientation);

    // Places a control by its rectangle in twips (mirrored in a right-to-left window) and keeps
    // the rectangle; a step that would give a negative size is skipped.
    void place(QWidget *w, double left, double top, double width, double height);
    // The control's kept rectangle, else its geometry in twips.
    QRect rect(const QWidget *w) const;
    // Two controls trade their kept rectangles (a view filled out of sight takes the place of
    // the view it replaces).
    void swapPlaces(const QWidget *a, const QWidget *b);

    // A view's event "fullscreen" (any case) with "True", a non-zero number, or anything else
    // for false. The response is the value asked for. True: the sender takes the area of both
    // views and the other goes out of sight (unless it is there already). Answers true when the
    // window must lay the views out again (full screen ended).
    bool viewEvent(QWidget *sideA, QWidget *sideB, const QWidget *sender, const QString &name,
                   const QString &value, QString &response);

    // A mouse move over a splitter: with the left button held, side A's share in per cent of the
    // open set (in memory only) follows the pointer, from 20 to 70. Stacked views: y from the top
    // of the bar below side A; side by side: x from the bar's left edge as drawn, in window. True
    // when the share was set and the views want laying out again.
    bool dragStacked(Qt::MouseButtons buttons, const QWidget *bar, const QWidget *sideA, const QWidget *sideB,
                     int y) const;
    bool dragSideBySide(Qt::MouseButtons buttons, const QWidget *bar, int x, const QWidget *window) const;

    // Side A's length (twips) when the two views share `room` (both lengths, no gap) and side A
    // asks for `wanted`: each view keeps at least its minimum (its header and a line of text)
    // while the room allows, so that neither lies over the other.
    static double firstLength(double wanted, double room, double minFirst, double minSecond);
    // A view's minimum height or width in twips.
    static double minimumHeight(const QWidget *view);
    static double minimumWidth(const QWidget *view);

private:
    static int share(double position, double span);
    QHash<const QWidget *, QRect> m_twips;
};
