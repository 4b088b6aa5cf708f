#include "printerpagetarget.h"

#include <QPrinter>

PrinterPageTarget::PrinterPageTarget(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer))
{
    m_duplex = m_printer->duplex() == QPrinter::DuplexLongSide;
    // Turned over along the short edge, or as the printer likes, a sheet's backs would not lie
    // behind its fronts: one side of the paper, and the user turns the sheets.
    if (!m_duplex)
        m_printer->setDuplex(QPrinter::DuplexNone);
    // The sheets are measured from the paper's edges, not from the printer's margins.
    m_printer->setFullPage(true);
}

PrinterPageTarget::~PrinterPageTarget()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool PrinterPageTarget::beginJob()
{
    m_answer = PrintQueue::beforeJob(*m_printer);
    if (m_answer.state == PrintQueue::Refused)
        return false;
    return m_painter.begin(m_printer.get());
}

QRectF PrinterPageTarget::pageArea() const
{
    return {QPointF(0, 0), m_printer->paperRect(QPrinter::DevicePixel).size()};
}

bool PrinterPageTarget::newPage()
{
    return m_printer->newPage();
}

bool PrinterPageTarget::endJob(bool complete)
{
    // A cancelled job still sends the pages drawn so far, as paper already printed stays printed.
    const bool ended = m_painter.end();
    m_answer = PrintQueue::afterJob(*m_printer);
    return ended && m_answer.state != PrintQueue::Refused;
}
