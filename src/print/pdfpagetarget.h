#pragma once

#include "pagetarget.h"

#include <QPageSize>
#include <QPainter>
#include "platform/files/wholefile.h"
#include <QString>

#include <memory>

class QPdfWriter;

// A PDF file of whole sheets without margins. It is written beside its place and moved there only
// when the job ends complete, so a cancelled or failed run leaves an earlier file as it was and
// no half file.
class PdfPageTarget : public PageTarget
{
public:
    explicit PdfPageTarget(const QString &path, const QPageSize &pageSize = QPageSize(QPageSize::A4));
    ~PdfPageTarget() override;

    bool bothSidesInOneJob() const override { return true; }
    bool beginJob() override;
    QPainter &painter() override { return m_painter; }
    QRectF pageArea() const override;
    bool newPage() override;
    bool endJob(bool complete) override;

    QString path() const { return m_file.fileName(); }

private:
    WholeFile m_file;
    QPageSize m_pageSize;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
};
