#include "printerpagetarget.h"

#include <QPrinter>

PrinterPageTarget::PrinterPageTarget(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer))
{
    m_duplex = m_printer->duplex() == QPrinter::DuplexLongSide;
    // Turned over along the short edge, or as the printer likes, a sheet's backs would not lie
    // behind its fronts: one side of the paper, and the user turns the sheets.
    if (!m_duplex)
        m_printer->setDuplex(QPrinter::DuplexNone);
}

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
