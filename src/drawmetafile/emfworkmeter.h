#pragma once

#include "paintwork.h"
#include "workcount.h"

#include <QImage>
#include <QPaintDevice>

#include <memory>

// The painting of an EMF's SVG, metered as a WMF's records are (WmfWorkMeter): the SVG is painted
// onto this device, whose every painting call is charged its work (PaintWork) before it is passed
// on to a painter of the canvas. A call that would take the count past its bound is not made, nor
// any after it: the painting of one path cannot be stopped once it runs, and a few bytes of a path
// can ask for minutes of it. What is charged is what the painter is asked, after the converter and
// the SVG reader made of the records what they make: the canvas's pixels, the pen's width in them,
// the shapes as they are painted.
class EmfWorkMeter : public QPaintDevice
{
public:
    // Paints into the canvas, charging the work.
    EmfWorkMeter(QImage &canvas, WorkCount &work);
    ~EmfWorkMeter() override;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QImage &m_canvas;
    std::unique_ptr<Engine> m_engine;
};
