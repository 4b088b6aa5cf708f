#pragma once

#include "pagetarget.h"

#include <QPainter>

#include <memory>

class QPrinter;

// A printer of the desktop; the pages map onto its printable area. A printer that prints both
// sides of a sheet, turning it over along its long edge, takes one job as a file does; any other
// takes one job per side, printed on one side of the paper.
class PrinterPageTarget : public PageTarget
{
public:
    explicit PrinterPageTarget(std::unique_ptr<QPrinter> printer);
    ~PrinterPageTarget() override;

    bool bothSidesInOneJob() const override { return m_duplex; }
    bool beginJob() override;
    QPainter &painter() override { return m_painter; }
    QRectF pageArea() const override;
    bool newPage() override;
    bool endJob(bool complete) override;

private:
    std::unique_ptr<QPrinter> m_printer;
    bool m_duplex = false;
    QPainter m_painter;
};
