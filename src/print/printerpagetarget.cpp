#include "printerpagetarget.h"

#include <QPrinter>

PrinterPageTarget::PrinterPageTarget(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer)) {}

PrinterPageTarget::~PrinterPageTarget()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool PrinterPageTarget::beginJob()
{
    return m_painter.begin(m_printer.get());
}

QRectF PrinterPageTarget::pageArea() const
{
    return {QPointF(0, 0), m_printer->pageRect(QPrinter::DevicePixel).size()};
}

bool PrinterPageTarget::newPage()
{
    return m_printer->newPage();
}

bool PrinterPageTarget::endJob(bool complete)
{
    // A cancelled job still sends the pages drawn so far, as paper already printed stays printed.
    return m_painter.end();
}
