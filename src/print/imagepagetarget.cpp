#include "imagepagetarget.h"

#include <cmath>

ImagePageTarget::ImagePageTarget(int dotsPerInch, bool bothSidesInOneJob)
    : m_dpi(dotsPerInch), m_oneJob(bothSidesInOneJob)
{}

ImagePageTarget::~ImagePageTarget()
{
    if (m_painter.isActive())
        m_painter.end();
}

QRectF ImagePageTarget::pageArea() const
{
    return {0, 0, double(m_page.width()), double(m_page.height())};
}

void ImagePageTarget::startPage()
{
    const double perMm = m_dpi / 25.4;
    m_page = QImage(int(std::lround(210 * perMm)), int(std::lround(297 * perMm)), QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(m_dpi / 0.0254));
    m_page.setDotsPerMeterX(dotsPerMeter);
    m_page.setDotsPerMeterY(dotsPerMeter);
    m_page.fill(Qt::white);
    m_painter.begin(&m_page);
}

void ImagePageTarget::finishPage()
{
    m_painter.end();
    m_current << m_page;
}

bool ImagePageTarget::beginJob()
{
    m_current.clear();
    startPage();
    return true;
}

bool ImagePageTarget::newPage()
{
    finishPage();
    startPage();
    return true;
}

bool ImagePageTarget::endJob(bool complete)
{
    finishPage();
    m_jobs << m_current;
    m_completed << complete;
    m_current.clear();
    return true;
}
