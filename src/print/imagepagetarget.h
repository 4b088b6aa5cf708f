#pragma once

#include "pagetarget.h"

#include <QImage>
#include <QList>
#include <QPainter>

// Pages drawn into white A4 images at a chosen resolution, the whole sheet being the drawing area.
class ImagePageTarget : public PageTarget
{
public:
    explicit ImagePageTarget(int dotsPerInch = 100, bool bothSidesInOneJob = false);
    ~ImagePageTarget() override;

    bool bothSidesInOneJob() const override { return m_oneJob; }
    bool beginJob() override;
    QPainter &painter() override { return m_painter; }
    QRectF pageArea() const override;
    bool newPage() override;
    bool endJob(bool complete) override;

    // The pages of every job ended so far, job by job.
    const QList<QList<QImage>> &jobs() const { return m_jobs; }
    // Whether each ended job was complete.
    const QList<bool> &completed() const { return m_completed; }

private:
    void startPage();
    void finishPage();

    int m_dpi;
    bool m_oneJob;
    QPainter m_painter;
    QImage m_page;
    QList<QImage> m_current;
    QList<QList<QImage>> m_jobs;
    QList<bool> m_completed;
};
