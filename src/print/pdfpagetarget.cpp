#include "pdfpagetarget.h"

#include <QPdfWriter>

PdfPageTarget::PdfPageTarget(const QString &path, const QPageSize &pageSize)
    : m_file(path), m_pageSize(pageSize)
{}

PdfPageTarget::~PdfPageTarget()
{
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    m_file.cancelWriting();
}

bool PdfPageTarget::beginJob()
{
    if (!m_file.open(QIODevice::WriteOnly))
        return false;
    m_writer = std::make_unique<QPdfWriter>(&m_file);
    m_writer->setPageSize(m_pageSize);
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    m_writer->setResolution(600);
    m_writer->setCreator(QStringLiteral("Morvik Quendal"));
    if (!m_painter.begin(m_writer.get())) {
        m_writer.reset();
        m_file.cancelWriting();
        return false;
    }
    return true;
}

QRectF PdfPageTarget::pageArea() const
{
    return m_writer ? QRectF(0, 0, m_writer->width(), m_writer->height()) : QRectF();
}

bool PdfPageTarget::newPage()
{
    return m_writer && m_writer->newPage();
}

bool PdfPageTarget::endJob(bool complete)
{
    if (!m_writer)
        return false;
    const bool ended = m_painter.end();
    m_writer.reset();
    if (!complete || !ended) {
        m_file.cancelWriting();
        return !complete;
    }
    return m_file.commit();
}
