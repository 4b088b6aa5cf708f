#pragma once

#include "pagetarget.h"

#include <QPainter>

#include <memory>

class QPrinter;

// A printer of the desktop, one job per side; the pages map onto its printable area.
class PrinterPageTarget : public PageTarget
{
public:
    explicit PrinterPageTarget(std::unique_ptr<QPrinter> printer);
    ~PrinterPageTarget() override;

    bool bothSidesInOneJob() const override { return false; }
    bool beginJob() override;
    QPainter &painter() override { return m_painter; }
    QRectF pageArea() const override;
    bool newPage() override;
    bool endJob(bool complete) override;

private:
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
};
