#include "emfworkmeter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

// Hands each call on to a painter of the canvas with the state it was made in, once charged.
class EmfWorkMeter::Engine : public QPaintEngine
{
public:
    Engine(QImage &canvas, WorkCount &work)
        : QPaintEngine(AllFeatures), m_canvas(canvas), m_work(work), m_cost(canvas.width(), canvas.height())
    {}

    bool begin(QPaintDevice *) override { return m_out.begin(&m_canvas); }
    bool end() override { return m_out.end(); }
    Type type() const override { return User; }

    // The transform first: a clip handed over with it is in its coordinates.
    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyTransform)
            m_out.setTransform(state.transform());
        if (dirty & DirtyPen)
            m_out.setPen(state.pen());
        if (dirty & DirtyBrush)
            m_out.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            m_out.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyBackground)
            m_out.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            m_out.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyFont)
            m_out.setFont(state.font());
        if (dirty & DirtyHints) {
            m_out.setRenderHints(~QPainter::RenderHints(), false);
            m_out.setRenderHints(state.renderHints(), true);
        }
        if (dirty & DirtyCompositionMode)
            m_out.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity)
            m_out.setOpacity(state.opacity());
        // A clip is rasterized as the fill of its shape.
        const double clipWeight = PaintWork::fillWeight(QBrush(Qt::black));
        if (dirty & DirtyClipPath && charge(m_cost.fill(state.clipPath(), state.transform(), clipWeight)))
            m_out.setClipPath(state.clipPath(), state.clipOperation());
        if (dirty & DirtyClipRegion &&
            charge(m_cost.fillRect(state.transform().mapRect(QRectF(state.clipRegion().boundingRect())),
                                   clipWeight)))
            m_out.setClipRegion(state.clipRegion(), state.clipOperation());
        if (dirty & DirtyClipEnabled)
            m_out.setClipping(state.isClipEnabled());
        if (dirty & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled | DirtyTransform))
            m_cost.setClipBounds(m_out.hasClipping() ? m_out.transform().mapRect(m_out.clipBoundingRect())
                                                     : m_cost.canvasRect());
    }

    void drawRects(const QRectF *rects, int count) override
    {
        if (m_work.exceeded())
            return;
        const QTransform &t = m_out.transform();
        const double weight = PaintWork::fillWeight(m_out.brush());
        double work = 0;
        for (int i = 0; i < count; ++i) {
            QPainterPath shape;
            shape.addRect(rects[i]);
            // A rectangle along the canvas's pixels is filled row by row, edges uncounted.
            work += t.type() <= QTransform::TxScale ? m_cost.fillRect(t.mapRect(rects[i]), weight)
                                                    : m_cost.fill(shape, t, weight);
            work += m_cost.stroke(shape, t, m_out.pen());
        }
        if (charge(work))
            m_out.drawRects(rects, count);
    }

    void drawRects(const QRect *rects, int count) override
    {
        asFloats<QRectF>(rects, count, [this](const QRectF *rect) { drawRects(rect, 1); });
    }

    void drawPath(const QPainterPath &path) override
    {
        if (m_work.exceeded())
            return;
        if (charge(shapeWork(path)))
            m_out.drawPath(path);
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (m_work.exceeded())
            return;
        QPainterPath shape;
        shape.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        shape.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        if (mode != PolylineMode)
            shape.closeSubpath();
        const double work =
            mode == PolylineMode ? m_cost.stroke(shape, m_out.transform(), m_out.pen()) : shapeWork(shape);
        if (!charge(work))
            return;
        switch (mode) {
        case PolylineMode:
            m_out.drawPolyline(points, count);
            break;
        case ConvexMode:
            m_out.drawConvexPolygon(points, count);
            break;
        default:
            m_out.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
            break;
        }
    }

    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        const QPolygonF polygon(QPolygon(QList<QPoint>(points, points + count)));
        drawPolygon(polygon.constData(), count, mode);
    }

    void drawLines(const QLineF *lines, int count) override
    {
        if (m_work.exceeded())
            return;
        QPainterPath shape;
        for (int i = 0; i < count; ++i) {
            shape.moveTo(lines[i].p1());
            shape.lineTo(lines[i].p2());
        }
        if (charge(m_cost.stroke(shape, m_out.transform(), m_out.pen())))
            m_out.drawLines(lines, count);
    }

    void drawLines(const QLine *lines, int count) override
    {
        asFloats<QLineF>(lines, count, [this](const QLineF *line) { drawLines(line, 1); });
    }

    void drawEllipse(const QRectF &rect) override
    {
        if (m_work.exceeded())
            return;
        QPainterPath shape;
        shape.addEllipse(rect);
        if (charge(shapeWork(shape)))
            m_out.drawEllipse(rect);
    }

    void drawEllipse(const QRect &rect) override { drawEllipse(QRectF(rect)); }

    void drawPoints(const QPointF *points, int count) override
    {
        if (m_work.exceeded())
            return;
        QPainterPath shape;
        for (int i = 0; i < count; ++i) {
            shape.moveTo(points[i]);
            shape.lineTo(points[i]);
        }
        if (charge(m_cost.stroke(shape, m_out.transform(), m_out.pen())))
            m_out.drawPoints(points, count);
    }

    void drawPoints(const QPoint *points, int count) override
    {
        asFloats<QPointF>(points, count, [this](const QPointF *point) { drawPoints(point, 1); });
    }

    void drawImage(const QRectF &target, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override
    {
        if (m_work.exceeded())
            return;
        if (charge(pictureWork(target, source)))
            m_out.drawImage(target, image, source, flags);
    }

    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        if (m_work.exceeded())
            return;
        if (charge(pictureWork(target, source)))
            m_out.drawPixmap(target, pixmap, source);
    }

    void drawTiledPixmap(const QRectF &target, const QPixmap &pixmap, const QPointF &offset) override
    {
        if (m_work.exceeded())
            return;
        if (charge(pictureWork(target, target)))
            m_out.drawTiledPixmap(target, pixmap, offset);
    }

    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        if (m_work.exceeded())
            return;
        const QFont font = item.font();
        const double height =
            font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF() * m_canvas.logicalDpiY() / 72;
        if (charge(m_cost.text(int(item.text().size()), height * PaintWork::scale(m_out.transform()))))
            m_out.drawTextItem(at, item);
    }

private:
    bool charge(double work) { return m_work.charge(work); }

    // The calls of whole pixels, made in the form of fractions one item at a time.
    template <typename Float, typename Whole, typename Draw>
    static void asFloats(const Whole *items, int count, Draw draw)
    {
        for (int i = 0; i < count; ++i) {
            const Float item(items[i]);
            draw(&item);
        }
    }

    double shapeWork(const QPainterPath &path) const
    {
        return m_cost.fill(path, m_out.transform(), PaintWork::fillWeight(m_out.brush())) +
               m_cost.stroke(path, m_out.transform(), m_out.pen());
    }

    double pictureWork(const QRectF &target, const QRectF &source) const
    {
        const QTransform &t = m_out.transform();
        const QRectF device = t.mapRect(target);
        const bool scaled = t.type() > QTransform::TxTranslate || target.size() != source.size();
        return m_cost.image(device, source.width() * source.height(), scaled);
    }

    QImage &m_canvas;
    WorkCount &m_work;
    PaintWork m_cost;
    QPainter m_out;
};

EmfWorkMeter::EmfWorkMeter(QImage &canvas, WorkCount &work)
    : m_canvas(canvas), m_engine(std::make_unique<Engine>(canvas, work))
{}

EmfWorkMeter::~EmfWorkMeter() = default;

QPaintEngine *EmfWorkMeter::paintEngine() const
{
    return m_engine.get();
}

int EmfWorkMeter::metric(PaintDeviceMetric metric) const
{
    // The canvas's, whose pixels these are.
    switch (metric) {
    case PdmWidth:
        return m_canvas.width();
    case PdmHeight:
        return m_canvas.height();
    case PdmWidthMM:
        return m_canvas.widthMM();
    case PdmHeightMM:
        return m_canvas.heightMM();
    case PdmNumColors:
        return m_canvas.colorCount();
    case PdmDepth:
        return m_canvas.depth();
    case PdmDpiX:
        return m_canvas.logicalDpiX();
    case PdmDpiY:
        return m_canvas.logicalDpiY();
    case PdmPhysicalDpiX:
        return m_canvas.physicalDpiX();
    case PdmPhysicalDpiY:
        return m_canvas.physicalDpiY();
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}
