#pragma once

#include "pagetarget.h"
#include "printqueue.h"

#include <QPainter>

#include <memory>

class QPrinter;

// A printer of the desktop. The pages are laid out on the whole sheet, as a file's are, so the
// cards keep their sizes and places on every printer; what falls where a printer cannot print is
// lost there. A printer that prints both sides of a sheet, turning it over along its long edge,
// takes one job as a file does; any other takes one job per side, printed on one side of the
// paper. Each job is asked after in the print system: refused, or waiting in a stopped queue.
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
    bool jobWaits() const override { return m_answer.state == PrintQueue::Waiting; }
    QString jobNote() const override { return m_answer.reason; }

private:
    std::unique_ptr<QPrinter> m_printer;
    bool m_duplex = false;
    QPainter m_painter;
    PrintQueue::Answer m_answer;
};
