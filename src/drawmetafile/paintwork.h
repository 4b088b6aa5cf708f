#pragma once

#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QTransform>

#include <vector>

// The work the toolkit's raster painter does for one shape, in the unit of WorkCount, measured
// against its own costs (bench_metafilework prints them beside the time each takes):
//
// - a fill costs its pixels, more for a see-through or patterned brush;
// - an antialiased outline is rasterized as cells, one for each pixel its edges pass through, kept
//   in a small pool: an outline of more cells than the pool holds is rasterized band by band, and
//   every band walks each edge that crosses it whole, so that a tall outline of many edges costs
//   far more than its cells; and each row's cells are kept sorted, one inserted at a time;
// - a line of a pixel is drawn point by point; a wider pen's outline (two edges for each of the
//   line's, its joins and ends) is filled as above, and a dashed one is made of a piece a dash.
//
// Everything is counted in the canvas's pixels, within its bounds (and the clip's).
class PaintWork
{
public:
    // A canvas of width by height pixels.
    PaintWork(int width, int height);

    // The part of the canvas painted, in its pixels: the whole until a clip is set.
    void setClipBounds(const QRectF &device) { m_clip = device & canvasRect(); }
    QRectF canvasRect() const { return QRectF(0, 0, m_width, m_height); }

    // The work of filling the path with a brush of the weight given (fillWeight), transformed
    // into the canvas; 0 weight for no fill.
    double fill(const QPainterPath &path, const QTransform &transform, double weight) const;
    // The work of outlining it with the pen.
    double stroke(const QPainterPath &path, const QTransform &transform, const QPen &pen) const;
    // The work of filling a rectangle already in the canvas's pixels, whose sides lie along them.
    double fillRect(const QRectF &device, double weight) const;
    // A picture drawn over the rectangle given, in the canvas's pixels, from a source of so many
    // pixels.
    double image(const QRectF &device, double sourcePixels, bool scaled) const;
    // A text of so many letters of the height given, in the canvas's pixels.
    double text(int letters, double pixelHeight) const;

    // The weight of a pixel filled with the brush: 0 for none.
    static double fillWeight(const QBrush &brush);
    // The pen's width in the canvas's pixels under the transform, and what a unit becomes (along
    // the longer axis).
    static double penWidth(const QPen &pen, const QTransform &transform);
    static double scale(const QTransform &transform);

private:
    struct Edge
    {
        double x0, y0, x1, y1;
    };
    // The cost of rasterizing the outline whose edges are given, antialiased, over the box; walked:
    // the share of the band walk of its steep edges that counts.
    double outline(const std::vector<Edge> &edges, const QRectF &box, double walked = 1) const;
    double pixels(const QRectF &device) const;

    int m_width;
    int m_height;
    QRectF m_clip;
};
