#pragma once

// The work a WMF's drawing asks of libwmf's picture device, counted before each drawing call in
// pixels painted: a fill the pixels of its shape, an outline its length times the pixels of its
// pen (the device stamps a pen of many pixels at every point of a line), a bitmap the pixels it is
// read into and drawn over, a text its letters' pixels. A call that would take the count past its
// bound is not made, and the drawing ends there: whether a drawing is made depends on its bytes
// alone, never on how busy the machine is.

#include "workcount.h"

#include <libwmf/api.h>
#include <libwmf/ipa.h>

class WmfWorkMeter
{
public:
    // Meters the calls of the device the API draws with, on a canvas of width by height pixels
    // showing the box of the drawing's coordinates, charging them to work. Lives as long as the
    // API draws.
    WmfWorkMeter(wmfAPI *api, const wmfD_Rect &box, int width, int height, WorkCount &work);

    // Counts a record played, whatever it draws.
    bool chargeRecord() { return charge(RecordPixels); }
    // Counts the canvas itself: it is made and cleared, and each of its pixels handed over.
    bool chargeCanvas() { return charge(m_canvas * CanvasWeight); }
    bool exceeded() const { return m_work.exceeded(); }
    // Whether a bitmap the library was to read was one it cannot read: it would never end.
    bool unreadableBitmap() const { return m_unreadableBitmap; }

    // What reading a record costs beside what it draws, in pixels painted.
    static constexpr double RecordPixels = 64;
    static constexpr double CanvasWeight = 3;

private:
    struct Calls;
    friend struct Calls;

    bool charge(double pixels) { return m_work.charge(pixels); }
    double wide(double units) const { return (units < 0 ? -units : units) * m_scaleX; }
    double high(double units) const { return (units < 0 ? -units : units) * m_scaleY; }
    // The canvas's row of a coordinate.
    double row(double y) const { return (y - m_top) * m_scaleY; }
    // The pixels a pen stamps at each point of an outline; none for a pen that draws nothing.
    double penPixels(const wmfDC *dc) const;
    // The pixels of the box from a to b, and the points of its outline.
    double boxPixels(const wmfD_Coord &a, const wmfD_Coord &b) const;
    double boxOutline(const wmfD_Coord &a, const wmfD_Coord &b) const;
    // The points a line from a to b is drawn through.
    double linePoints(const wmfD_Coord &a, const wmfD_Coord &b) const;
    double polygonPixels(const wmfD_Coord *points, unsigned count, bool closed, const wmfDC *dc) const;
    // The fill of an ellipse, a pie, a chord or a rounded rectangle in the box from a to b: a
    // polygon of ArcCorners corners.
    double roundFill(const wmfD_Coord &a, const wmfD_Coord &b) const;

    static WmfWorkMeter &of(wmfAPI *api);

    wmfFunctionReference m_device;
    double m_scaleX;
    double m_scaleY;
    double m_top;
    int m_height;
    double m_canvas;
    WorkCount &m_work;
    bool m_unreadableBitmap = false;
};
