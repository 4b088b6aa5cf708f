#include "paintedtext.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>
#include <QWidget>

#include <climits>

namespace {
// Keeps the text items and the pictures a painting draws and ignores everything else.
class RunRecorder : public QPaintEngine
{
public:
    RunRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPath(const QPainterPath &) override {}
    // Each of the two calls the other by default: a scroll bar's lines would never end.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &) override
    {
        pictures << PaintedPicture{pm.cacheKey(), pm.size(), painter()->combinedTransform().mapRect(r)};
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
    {
        pictures << PaintedPicture{image.cacheKey(), image.size(), painter()->combinedTransform().mapRect(r)};
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QTransform place = painter()->combinedTransform();
        const QPointF start = place.map(p);
        runs << PaintedRun{item.text(), start.x(), place.map(p + QPointF(item.width(), 0)).x() - start.x(),
                           start.y()};
    }
    Type type() const override { return QPaintEngine::User; }

    QList<PaintedRun> runs;
    QList<PaintedPicture> pictures;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<PaintedRun> &runs() const { return m_engine.runs; }
    const QList<PaintedPicture> &pictures() const { return m_engine.pictures; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return qRound(m_size.width() * 25.4 / 96);
        case PdmHeightMM:
            return qRound(m_size.height() * 25.4 / 96);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable RunRecorder m_engine;
};
} // namespace

namespace {
void paintWidget(QWidget &widget, QPainter &painter)
{
    // A widget painted on screen or into a picture starts in the application's direction; a
    // painter of a device of our own would start with none and let each text find its own.
    painter.setLayoutDirection(QGuiApplication::layoutDirection());
    widget.render(&painter);
}
} // namespace

QList<PaintedRun> paintedRuns(QWidget &widget)
{
    RecordingDevice device(widget.size());
    QPainter painter(&device);
    paintWidget(widget, painter);
    painter.end();
    return device.runs();
}

QList<PaintedRun> paintedRuns(QSize size, const std::function<void(QPainter &)> &paint)
{
    RecordingDevice device(size);
    QPainter painter(&device);
    paint(painter);
    painter.end();
    return device.runs();
}

QList<PaintedPicture> paintedPictures(QWidget &widget)
{
    return paintedPictures(widget.size(), [&widget](QPainter &painter) { paintWidget(widget, painter); });
}

QList<PaintedPicture> paintedPictures(QSize size, const std::function<void(QPainter &)> &paint)
{
    RecordingDevice device(size);
    QPainter painter(&device);
    paint(painter);
    painter.end();
    return device.pictures();
}

const PaintedRun *runHolding(const QList<PaintedRun> &runs, const QString &needle)
{
    for (const PaintedRun &run : runs) {
        if (run.text.contains(needle))
            return &run;
    }
    return nullptr;
}

std::pair<int, int> linesHolding(const QLabel &label, const QString &needle)
{
    const QString shown = label.text();
    const qsizetype at = shown.indexOf(needle);
    if (at < 0 || needle.isEmpty())
        return {-1, -1};
    // The paragraph that holds it, laid out as the label lays it out.
    const qsizetype start = shown.lastIndexOf(QLatin1Char('\n'), at) + 1;
    const qsizetype end = shown.indexOf(QLatin1Char('\n'), at);
    QTextLayout layout(shown.mid(start, end < 0 ? -1 : end - start), label.font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(label.layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(label.contentsRect().width());
    layout.endLayout();
    return {layout.lineForTextPosition(int(at - start)).lineNumber(),
            layout.lineForTextPosition(int(at - start + needle.size() - 1)).lineNumber()};
}
