#include "productmark.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {
constexpr int Letters = 14;

int roundHalfEven(double v)
{
    return int(std::nearbyint(v));
}
} // namespace

QFont ProductMark::font(int q)
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("Monotype Corsiva"), QStringLiteral("Z003"), QStringLiteral("URW Chancery L")});
    font.setItalic(true);
    font.setPointSizeF(14.0 * q);
    return font;
}

QList<QPoint> ProductMark::letterPositions(QSize picture)
{
    QList<QPoint> points;
    const int y = roundHalfEven(picture.height() * 0.95 / 2);
    for (int i = 0; i < Letters; ++i)
        points << QPoint(roundHalfEven(picture.width() * (0.75 + 0.5 * i / Letters) / 2), y);
    return points;
}

int ProductMark::colourRow(QSize picture)
{
    // The sample point y * 100 / 95 falls inside this pixel row.
    return int(std::floor(roundHalfEven(picture.height() * 0.95 / 2) * 100.0 / 95.0));
}

void ProductMark::InsertMorvik(QImage &picture, int q)
{
    if (picture.isNull())
        return;
    const QString text = QString::fromLatin1(Text);
    const QList<QPoint> points = letterPositions(picture.size());
    const int sampleRow = qBound(0, colourRow(picture.size()), picture.height() - 1);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(q));
    const double ascent = QFontMetricsF(painter.font(), &picture).ascent();
    for (int i = 0; i < Letters; ++i) {
        const QPoint at = points.at(i);
        if (at.x() < 0 || at.x() >= picture.width())
            continue;
        // Colours are read as the picture stands now, earlier letters included.
        painter.setPen(picture.pixelColor(at.x(), sampleRow));
        painter.drawText(QPointF(at.x(), at.y() + ascent), text.at(i));
    }
}
