#include "paintwork.h"

#include "rowcrossings.h"

#include <QBrush>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

// The weights, in the unit of WorkCount (a pixel of a plain fill by the WMF library's device, some
// nanoseconds), measured on the toolkit's raster painter.
namespace {

// Setting a call up: the state handed over, the shape turned and its bounds found.
constexpr double CallWork = 500;
// A point of a shape, turned into the canvas's pixels and made into edges.
constexpr double PointWork = 1;
// A pixel of an opaque plain fill, and of one that is see-through, patterned or shaded.
constexpr double PlainPixel = 0.1;
constexpr double BlendPixel = 0.25;
// A cell of an antialiased outline, and each cell passed in its row's sorted list.
constexpr double CellWork = 60;
constexpr double SortedCellWork = 0.1;
// A cell of a dash's outline, short and apart from the others.
constexpr double DashCellWork = 10;
// A row of an edge walked in a band, upright or slanted (a cell found along it), and an edge
// looked at for a band.
constexpr double UprightWalkWork = 0.1;
constexpr double WalkWork = 5;
constexpr double BandEdgeWork = 2;
// The pen's width past which its outline's walk shrinks with it, for edges that run along the
// canvas's columns, no more than this many pixels across a row: a slanted edge, as a turned pen's,
// is walked whole whatever the pen's width.
constexpr double WideWalkWidth = 20;
constexpr double SteepSlope = 0.05;
// The cells the rasterizer's pool holds at first, and at most: it works band by band within it,
// and grows it (starting again) for a row of more cells.
constexpr double PoolCells = 290;
constexpr double MaxPoolCells = 40000;
// A pixel of a line a pixel wide, and of a wider pen's outline filled.
constexpr double LinePixel = 5;
constexpr double StrokePixel = 0.1;
// The corners the painter rounds a join or an end of a wide pen with.
constexpr double RoundCorners = 8;
// A pixel of a picture drawn at its own size, and scaled (each found between four of its source);
// a pixel of the source read.
constexpr double ImagePixel = 0.3;
constexpr double ScaledImagePixel = 2.5;
constexpr double SourcePixel = 0.3;
// A letter set up, and each pixel of its box.
constexpr double LetterWork = 200;
constexpr double LetterPixel = 0.5;

} // namespace

PaintWork::PaintWork(int width, int height) : m_width(width), m_height(height), m_clip(canvasRect()) {}

double PaintWork::fillWeight(const QBrush &brush)
{
    if (brush.style() == Qt::NoBrush)
        return 0;
    return brush.style() == Qt::SolidPattern && brush.isOpaque() ? PlainPixel : BlendPixel;
}

double PaintWork::penWidth(const QPen &pen, const QTransform &transform)
{
    const double width = pen.widthF();
    if (pen.isCosmetic() || width == 0)
        return std::max(width, 1.0);
    return width * scale(transform);
}

double PaintWork::scale(const QTransform &transform)
{
    return std::sqrt(std::max(transform.m11() * transform.m11() + transform.m12() * transform.m12(),
                              transform.m21() * transform.m21() + transform.m22() * transform.m22()));
}

double PaintWork::pixels(const QRectF &device) const
{
    const QRectF inside = device.normalized() & m_clip;
    return inside.isValid() ? (inside.width() + 1) * (inside.height() + 1) : 0;
}

double PaintWork::fillRect(const QRectF &device, double weight) const
{
    return CallWork + pixels(device) * weight;
}

double PaintWork::image(const QRectF &device, double sourcePixels, bool scaled) const
{
    return CallWork + pixels(device) * (scaled ? ScaledImagePixel : ImagePixel) + sourcePixels * SourcePixel;
}

double PaintWork::text(int letters, double pixelHeight) const
{
    const double box = (std::fabs(pixelHeight) + 1) * (std::fabs(pixelHeight) + 1);
    return CallWork + double(letters) * (LetterWork + box * LetterPixel);
}

double PaintWork::fill(const QPainterPath &path, const QTransform &transform, double weight) const
{
    if (weight == 0 || path.isEmpty())
        return 0;
    const QList<QPolygonF> polygons = path.toSubpathPolygons(transform);
    std::vector<Edge> edges;
    double points = 0;
    QRectF box;
    for (const QPolygonF &polygon : polygons) {
        points += double(polygon.size());
        box |= polygon.boundingRect();
        // Each is closed when filled.
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF &a = polygon.at(i);
            const QPointF &b = polygon.at((i + 1) % polygon.size());
            if (a != b)
                edges.push_back({a.x(), a.y(), b.x(), b.y()});
        }
    }
    return CallWork + points * PointWork + pixels(box) * weight + outline(edges, box);
}

double PaintWork::stroke(const QPainterPath &path, const QTransform &transform, const QPen &pen) const
{
    if (pen.style() == Qt::NoPen || path.isEmpty())
        return 0;
    const double width = penWidth(pen, transform);
    const QList<QPolygonF> polygons = path.toSubpathPolygons(transform);
    double points = 0;
    double length = 0;
    for (const QPolygonF &polygon : polygons) {
        points += double(polygon.size());
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            const QPointF d = polygon.at(i) - polygon.at(i - 1);
            length += std::max(std::fabs(d.x()), std::fabs(d.y()));
        }
    }
    // A line a pixel wide: its points, dashed or not.
    if (width <= 1)
        return CallWork + points * PointWork + length * LinePixel;

    // A dashed pen's pieces, each outlined as a line of its own with two ends.
    double pieces = 0;
    if (pen.style() != Qt::SolidLine) {
        double period = 0;
        for (const double dash : pen.dashPattern())
            period += dash;
        period *= width;
        pieces = period > 0 ? std::ceil(length / period) * double(pen.dashPattern().size() / 2) : 0;
    }
    // The outline: each edge of the line on either side, shifted out by half the pen, and the
    // corners of a join at each point and of the ends.
    const double half = width / 2;
    const bool round = pen.joinStyle() == Qt::RoundJoin || pen.capStyle() == Qt::RoundCap;
    const double corners = round ? RoundCorners : 2;
    std::vector<Edge> edges;
    QRectF box;
    for (const QPolygonF &polygon : polygons) {
        box |= polygon.boundingRect().adjusted(-half, -half, half, half);
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF &p = polygon.at(i);
            if (i > 0) {
                const QPointF &a = polygon.at(i - 1);
                const QPointF d = p - a;
                const double n = std::hypot(d.x(), d.y());
                const QPointF off = n > 0 ? QPointF(-d.y(), d.x()) * (half / n) : QPointF(half, 0);
                edges.push_back({a.x() + off.x(), a.y() + off.y(), p.x() + off.x(), p.y() + off.y()});
                edges.push_back({a.x() - off.x(), a.y() - off.y(), p.x() - off.x(), p.y() - off.y()});
            }
            // The join's (or an end's) corners around the point, half of them on either side.
            for (int c = 0; c < int(corners); ++c) {
                const double from = M_PI * c / corners;
                const double to = M_PI * (c + 1) / corners;
                edges.push_back({p.x() + half * std::cos(from), p.y() + half * std::sin(from),
                                 p.x() + half * std::cos(to), p.y() + half * std::sin(to)});
            }
        }
    }
    // Each dash's own outline, of its two ends' corners and its sides: as many cells as the pen's
    // width, in the rows of the dash alone.
    const double dashes =
        pieces * ((4 + 2 * corners) * PointWork + (2 + 2 * corners) * (width + 1) * DashCellWork);
    // A wide pen's steep edges are walked less again in their bands than a thin one's.
    const double walked = std::clamp(WideWalkWidth / width, 0.5, 1.0);
    return CallWork + points * PointWork * (1 + corners) + dashes + outline(edges, box, walked) +
           length * width * StrokePixel;
}

double PaintWork::outline(const std::vector<Edge> &edges, const QRectF &box, double walked) const
{
    if (edges.empty())
        return 0;
    // Each edge passes through a cell on each of its rows and each of its columns, within the
    // canvas, where the rasterizer is clipped to.
    RowCrossings crossings(box.top(), box.bottom(), m_height);
    double cells = 0;
    // Each edge's rows, and the share of its walk that counts.
    std::vector<std::pair<double, double>> edgeRows;
    edgeRows.reserve(edges.size());
    for (const Edge &e : edges) {
        const double rows = crossings.add(e.y0, e.y1);
        const double columns = std::min(std::fabs(e.x1 - e.x0), double(m_width) + 1);
        cells += rows + columns;
        // An upright edge is walked by a loop of its own, far quicker; kept negative to tell.
        edgeRows.push_back({columns == 0 ? -rows : rows, columns <= rows * SteepSlope ? walked : 1.0});
    }
    // Each row's cells inserted in order among those before them.
    double widest = 0;
    const double sorted = crossings.sum([&widest](double n) {
        widest = std::max(widest, n);
        return n * n / 2;
    });
    // The pool grown for the row of most cells, each time starting again.
    double pool = PoolCells;
    double starts = 1;
    for (; pool < 2 * widest && pool < MaxPoolCells; pool *= 2)
        starts += 0.5;
    // Bands as tall as the pool's cells allow, each looking at every edge and walking those that
    // cross it whole.
    const double rows = std::max(1.0, double(crossings.rows()));
    const double bands = std::max(1.0, cells / pool);
    double walk = 0;
    for (const auto &[r, share] : edgeRows)
        walk +=
            std::fabs(r) * (std::fabs(r) * bands / rows + 1) * (r < 0 ? UprightWalkWork : WalkWork) * share;
    return starts *
           (cells * CellWork + sorted * SortedCellWork + walk + bands * double(edges.size()) * BandEdgeWork);
}
