#include "wmfworkmeter.h"

#include "rowcrossings.h"

#include <libwmf/defs.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The weights are the device's own costs, measured against a pixel of a plain fill: its fill of
// a rectangle sets each pixel with a call of its own.
namespace {

// A fill with a hatch or a pattern looks each pixel up in its tile.
constexpr double PatternWeight = 2.5;
// A pen of more than one pixel is a small picture that the device copies, pixel by pixel, at every
// point of a line; a pixel of it costs as much as a pixel of a pattern.
constexpr double StampWeight = 2.5;
// A bitmap's pixel is found in its source, looked up in its palette and blended for every pixel it
// is drawn over; reading it costs less.
constexpr double BitmapDrawnWeight = 11;
constexpr double BitmapReadWeight = 1.5;
// A byte of a bitmap's header that the library skips.
constexpr double SkippedByteWeight = 0.1;
// A letter is drawn as the font library's picture of it, at most the box of its height and width.
constexpr double LetterWeight = 0.5;
// A text first sets its font up, whatever its letters.
constexpr double TextPixels = 10000;
// The device places each letter of a text by the width of all the letters before it, which the
// font library loads again: a text of n letters loads n(n+1)/2 of them, and a few thousand letters
// in one text take seconds. A letter loaded costs as much as this many pixels of a fill.
constexpr double GlyphPixels = 600;
// A flood walks the canvas, each pixel several times over.
constexpr double FloodWeight = 4;
// The device fills an ellipse, a chord or a rounded corner as a polygon of this many corners,
// which it walks on every row, and a pie as as many triangles from its centre.
constexpr double ArcCorners = 362;
constexpr double ArcEdgeWeight = 0.8;
constexpr double PieWeight = 2.2;
// A record of polygons sets the device up for them, whatever their size.
constexpr double PolyPolygonPixels = 6000;
// A polygon is filled row by row, each row looking at every edge (a fraction of a pixel's fill),
// and sorting those that cross it.
constexpr double EdgeWeight = 0.4;
constexpr double CrossingWeight = 0.7;

// Replaces a call of the device by its metered form, unless the device leaves it empty.
template <typename Call>
void meter(wmfFunctionReference *device, Call wmfFunctionReference::*member, Call metered)
{
    if (device->*member)
        device->*member = metered;
}

double fillWeight(const wmfDC *dc)
{
    if (!dc || !dc->brush || dc->brush->lbStyle == BS_NULL)
        return 0;
    return dc->brush->lbStyle == BS_SOLID ? 1 : PatternWeight;
}

} // namespace

// The work of each of the device's calls, counted before it is passed on.
struct WmfWorkMeter::Calls
{
    // Passes a call on when the work Work counts for it is within the bound.
    template <auto Work, auto Call, typename Arg> static void metered(wmfAPI *api, Arg *arg)
    {
        WmfWorkMeter &m = of(api);
        if (m.charge(Work(m, arg)))
            (m.m_device.*Call)(api, arg);
    }

    static double flood(const WmfWorkMeter &m, const wmfFlood_t *) { return m.m_canvas * FloodWeight; }

    static double pixel(const WmfWorkMeter &m, const wmfDrawPixel_t *pixel)
    {
        return (m.wide(pixel->pixel_width) + 1) * (m.high(pixel->pixel_height) + 1);
    }

    // An ellipse or a part of one: its outline no longer than that of its box and two radii, its
    // fill the box's pixels and the walk of the polygon's corners on each row.
    static double openArc(const WmfWorkMeter &m, const wmfDrawArc_t *arc)
    {
        return m.boxOutline(arc->TL, arc->BR) * 1.5 * m.penPixels(arc->dc);
    }

    static double chord(const WmfWorkMeter &m, const wmfDrawArc_t *arc)
    {
        return openArc(m, arc) + m.roundFill(arc->TL, arc->BR) * fillWeight(arc->dc);
    }

    static double pie(const WmfWorkMeter &m, const wmfDrawArc_t *arc)
    {
        return openArc(m, arc) + m.roundFill(arc->TL, arc->BR) * PieWeight * fillWeight(arc->dc);
    }

    // The device fills an ellipse as a chord from its start to its end, which for a whole ellipse
    // are the same point: nothing. Its fill is drawn as a polygon of the ellipse's corners, then
    // its outline by the device.
    static void ellipse(wmfAPI *api, wmfDrawArc_t *arc)
    {
        WmfWorkMeter &m = of(api);
        if (!m.charge(chord(m, arc)))
            return;
        wmfDC *dc = arc->dc;
        if (fillWeight(dc) == 0 || !m.m_device.draw_polygon || !dc->pen) {
            m.m_device.draw_ellipse(api, arc);
            return;
        }
        constexpr int Corners = int(ArcCorners);
        wmfD_Coord corners[Corners];
        const double cx = (double(arc->TL.x) + arc->BR.x) / 2;
        const double cy = (double(arc->TL.y) + arc->BR.y) / 2;
        const double rx = (double(arc->BR.x) - arc->TL.x) / 2;
        const double ry = (double(arc->BR.y) - arc->TL.y) / 2;
        for (int i = 0; i < Corners; ++i) {
            const double angle = 2 * M_PI * i / Corners;
            corners[i].x = float(cx + rx * std::cos(angle));
            corners[i].y = float(cy + ry * std::sin(angle));
        }
        wmfPolyLine_t fill{dc, corners, static_cast<U16>(Corners)};
        const auto penStyle = dc->pen->lopnStyle;
        dc->pen->lopnStyle = PS_NULL;
        m.m_device.draw_polygon(api, &fill);
        dc->pen->lopnStyle = penStyle;
        const auto brushStyle = dc->brush->lbStyle;
        dc->brush->lbStyle = BS_NULL;
        m.m_device.draw_ellipse(api, arc);
        dc->brush->lbStyle = brushStyle;
    }

    static double line(const WmfWorkMeter &m, const wmfDrawLine_t *line)
    {
        return m.linePoints(line->from, line->to) * m.penPixels(line->dc);
    }

    static double polyLine(const WmfWorkMeter &m, const wmfPolyLine_t *poly)
    {
        return m.polygonPixels(poly->pt, poly->count, false, poly->dc);
    }

    static double polygon(const WmfWorkMeter &m, const wmfPolyLine_t *poly)
    {
        return m.polygonPixels(poly->pt, poly->count, true, poly->dc);
    }

    static double polyPolygon(const WmfWorkMeter &m, const wmfPolyPoly_t *poly)
    {
        double pixels = PolyPolygonPixels;
        for (unsigned i = 0; poly->pt && poly->count && i < poly->npoly; ++i)
            pixels += m.polygonPixels(poly->pt[i], poly->count[i], true, poly->dc);
        return pixels;
    }

    // Rounded corners lie within the box: no longer than its outline.
    static double rectangle(const WmfWorkMeter &m, const wmfDrawRectangle_t *rect)
    {
        const bool rounded = rect->width != 0 || rect->height != 0;
        const double fill = rounded ? m.roundFill(rect->TL, rect->BR) : m.boxPixels(rect->TL, rect->BR);
        return m.boxOutline(rect->TL, rect->BR) * m.penPixels(rect->dc) + fill * fillWeight(rect->dc);
    }

    static double rop(const WmfWorkMeter &m, const wmfROP_Draw_t *rop)
    {
        return m.boxPixels(rop->TL, rop->BR);
    }

    static double bitmap(const WmfWorkMeter &m, const wmfBMP_Draw_t *draw)
    {
        return (m.wide(double(draw->crop.w) * draw->pixel_width) + 1) *
               (m.high(double(draw->crop.h) * draw->pixel_height) + 1) * BitmapDrawnWeight;
    }

    // A bitmap's size is in its header, before its pixels; one whose header tells none is counted
    // once read, and the drawing ends at the next call when that was too much. The library skips
    // what a header holds past the 40 bytes it reads, byte by byte; a header shorter than those,
    // but for the 12 bytes of the oldest, it would skip for ever: a damaged bitmap, which ends the
    // drawing unread.
    static void bitmapRead(wmfAPI *api, wmfBMP_Read_t *read)
    {
        WmfWorkMeter &m = of(api);
        const double header = bitmapHeader(read);
        if (header < 0 || (header != 12 && header < 40)) {
            m.m_unreadableBitmap = true;
            return;
        }
        const double claimed = bitmapPixels(read);
        if (!m.charge(RecordPixels + claimed * BitmapReadWeight +
                      std::max(0.0, header - 40) * SkippedByteWeight))
            return;
        m.m_device.bmp_read(api, read);
        if (claimed == 0)
            m.charge(double(read->bmp.width) * read->bmp.height * BitmapReadWeight);
    }

    // The size of a bitmap's header, as its first 32 bits tell it; -1 when they are not there.
    static double bitmapHeader(const wmfBMP_Read_t *read)
    {
        if (!read->buffer || read->length < 4)
            return -1;
        const unsigned char *b = read->buffer;
        return double(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                      (uint32_t(b[3]) << 24));
    }

    // The pixels a bitmap's header claims, read as the library reads them: 16-bit width and
    // height in a header of 12 bytes, 32-bit ones in a header of any other size; 0 when it tells
    // none.
    static double bitmapPixels(const wmfBMP_Read_t *read)
    {
        if (!read->buffer || read->length < 12)
            return 0;
        const unsigned char *b = read->buffer;
        const auto word = [b](int at) { return double(b[at] | (b[at + 1] << 8)); };
        const auto dword = [b](int at) {
            return std::fabs(double(int32_t(uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) |
                                            (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24))));
        };
        if (dword(0) == 12)
            return word(4) * word(6);
        return read->length >= 12 ? dword(4) * dword(8) : 0;
    }

    // Each letter is drawn within a box of the font's height, by its width to height ratio, and
    // placed after the letters before it are loaded again.
    static double text(const WmfWorkMeter &m, const wmfDrawText_t *text)
    {
        const double letters = text->str ? double(std::strlen(text->str)) : 0;
        const double height = m.high(text->font_height) + 1;
        const double width = height * std::max(1.0, std::fabs(double(text->font_ratio)));
        return TextPixels + letters * height * width * LetterWeight +
               letters * (letters + 1) / 2 * GlyphPixels;
    }

    static double regionFrame(const WmfWorkMeter &m, const wmfPolyRectangle_t *rects)
    {
        const double pen =
            (std::ceil(m.wide(rects->width)) + 1) * (std::ceil(m.high(rects->height)) + 1) * StampWeight;
        double pixels = 0;
        for (unsigned i = 0; rects->TL && rects->BR && i < rects->count; ++i)
            pixels += m.boxOutline(rects->TL[i], rects->BR[i]) * pen;
        return pixels;
    }

    static double regionPaint(const WmfWorkMeter &m, const wmfPolyRectangle_t *rects)
    {
        double pixels = 0;
        for (unsigned i = 0; rects->TL && rects->BR && i < rects->count; ++i)
            pixels += m.boxPixels(rects->TL[i], rects->BR[i]);
        return pixels * fillWeight(rects->dc);
    }

    static double regionClip(const WmfWorkMeter &, const wmfPolyRectangle_t *rects)
    {
        return double(rects->count) * RecordPixels;
    }
};

WmfWorkMeter::WmfWorkMeter(wmfAPI *api, const wmfD_Rect &box, int width, int height, WorkCount &work)
    : m_device(*static_cast<wmfFunctionReference *>(api->function_reference)),
      m_scaleX(double(width) / std::max(1e-9, double(box.BR.x) - box.TL.x)),
      m_scaleY(double(height) / std::max(1e-9, double(box.BR.y) - box.TL.y)), m_top(box.TL.y),
      m_height(height), m_canvas(double(width) * height), m_work(work)
{
    api->user_data = this;
    auto *device = static_cast<wmfFunctionReference *>(api->function_reference);
    using F = wmfFunctionReference;
    // Only the calls the device makes are metered: one it leaves empty stays so, and the library
    // draws that record through others (a polypolygon as polygons), each metered in turn.
    meter(device, &F::flood_interior, &Calls::metered<&Calls::flood, &F::flood_interior>);
    meter(device, &F::flood_exterior, &Calls::metered<&Calls::flood, &F::flood_exterior>);
    meter(device, &F::draw_pixel, &Calls::metered<&Calls::pixel, &F::draw_pixel>);
    meter(device, &F::draw_pie, &Calls::metered<&Calls::pie, &F::draw_pie>);
    meter(device, &F::draw_chord, &Calls::metered<&Calls::chord, &F::draw_chord>);
    meter(device, &F::draw_arc, &Calls::metered<&Calls::openArc, &F::draw_arc>);
    meter(device, &F::draw_ellipse, &Calls::ellipse);
    meter(device, &F::draw_line, &Calls::metered<&Calls::line, &F::draw_line>);
    meter(device, &F::poly_line, &Calls::metered<&Calls::polyLine, &F::poly_line>);
    meter(device, &F::draw_polygon, &Calls::metered<&Calls::polygon, &F::draw_polygon>);
    meter(device, &F::draw_polypolygon, &Calls::metered<&Calls::polyPolygon, &F::draw_polypolygon>);
    meter(device, &F::draw_rectangle, &Calls::metered<&Calls::rectangle, &F::draw_rectangle>);
    meter(device, &F::rop_draw, &Calls::metered<&Calls::rop, &F::rop_draw>);
    meter(device, &F::bmp_draw, &Calls::metered<&Calls::bitmap, &F::bmp_draw>);
    meter(device, &F::bmp_read, &Calls::bitmapRead);
    meter(device, &F::draw_text, &Calls::metered<&Calls::text, &F::draw_text>);
    meter(device, &F::region_frame, &Calls::metered<&Calls::regionFrame, &F::region_frame>);
    meter(device, &F::region_paint, &Calls::metered<&Calls::regionPaint, &F::region_paint>);
    meter(device, &F::region_clip, &Calls::metered<&Calls::regionClip, &F::region_clip>);
}

WmfWorkMeter &WmfWorkMeter::of(wmfAPI *api)
{
    return *static_cast<WmfWorkMeter *>(api->user_data);
}

double WmfWorkMeter::penPixels(const wmfDC *dc) const
{
    if (!dc || !dc->pen || (dc->pen->lopnStyle & PS_STYLE_MASK) == PS_NULL)
        return 0;
    const double stamp =
        std::max(1.0, std::ceil(wide(dc->pen->width))) * std::max(1.0, std::ceil(high(dc->pen->height)));
    return stamp > 1 ? stamp * StampWeight : 1;
}

double WmfWorkMeter::boxPixels(const wmfD_Coord &a, const wmfD_Coord &b) const
{
    return (wide(double(b.x) - a.x) + 1) * (high(double(b.y) - a.y) + 1);
}

double WmfWorkMeter::boxOutline(const wmfD_Coord &a, const wmfD_Coord &b) const
{
    return 2 * (wide(double(b.x) - a.x) + high(double(b.y) - a.y)) + 4;
}

double WmfWorkMeter::linePoints(const wmfD_Coord &a, const wmfD_Coord &b) const
{
    return std::max(wide(double(b.x) - a.x), high(double(b.y) - a.y)) + 1;
}

double WmfWorkMeter::roundFill(const wmfD_Coord &a, const wmfD_Coord &b) const
{
    // Two edges cross each row.
    const double rows = high(double(b.y) - a.y) + 1;
    return boxPixels(a, b) + rows * (ArcCorners * ArcEdgeWeight + 2 * CrossingWeight);
}

double WmfWorkMeter::polygonPixels(const wmfD_Coord *points, unsigned count, bool closed,
                                   const wmfDC *dc) const
{
    if (!points || count == 0)
        return 0;
    double outline = 0;
    double top = points[0].y;
    double bottom = top;
    double left = points[0].x;
    double right = left;
    for (unsigned i = 0; i < count; ++i) {
        const wmfD_Coord &p = points[i];
        if (i + 1 < count || closed)
            outline += linePoints(p, points[(i + 1) % count]);
        top = std::min(top, double(p.y));
        bottom = std::max(bottom, double(p.y));
        left = std::min(left, double(p.x));
        right = std::max(right, double(p.x));
    }
    const double weight = closed ? fillWeight(dc) : 0;
    if (weight == 0)
        return outline * penPixels(dc);
    // The polygon is filled row by row, each row looking at every edge and sorting those that cross
    // it: the library joins the polygons of one record into one, whose edges cross few of its rows
    // each. The crossings are counted on the canvas's rows.
    const double rows = high(bottom - top) + 1;
    RowCrossings crossings(row(top), row(bottom), m_height);
    for (unsigned i = 0; i < count; ++i)
        crossings.add(row(points[i].y), row(points[(i + 1) % count].y));
    const double sorted = crossings.sum([](double n) { return n * std::log2(n + 1); });
    return outline * penPixels(dc) +
           ((wide(right - left) + 1) * rows + rows * count * EdgeWeight + sorted * CrossingWeight) * weight;
}
