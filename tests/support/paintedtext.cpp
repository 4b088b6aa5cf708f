#include "paintedtext.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <climits>

namespace {
// Keeps the text items a painting draws and ignores everything else.
class RunRecorder : public QPaintEngine
{
public:
    RunRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QTransform place = painter()->combinedTransform();
        const QPointF start = place.map(p);
        runs << PaintedRun{item.text(), start.x(), place.map(p + QPointF(item.width(), 0)).x() - start.x()};
    }
    Type type() const override { return QPaintEngine::User; }

    QList<PaintedRun> runs;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<PaintedRun> &runs() const { return m_engine.runs; }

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

QList<PaintedRun> paintedRuns(QWidget &widget)
{
    RecordingDevice device(widget.size());
    QPainter painter(&device);
    // A widget painted on screen or into a picture starts in the application's direction; a
    // painter of a device of our own would start with none and let each text find its own.
    painter.setLayoutDirection(QGuiApplication::layoutDirection());
    widget.render(&painter);
    painter.end();
    return device.runs();
}

const PaintedRun *runHolding(const QList<PaintedRun> &runs, const QString &needle)
{
    for (const PaintedRun &run : runs) {
        if (run.text.contains(needle))
            return &run;
    }
    return nullptr;
}
