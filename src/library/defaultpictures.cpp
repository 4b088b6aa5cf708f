#include "defaultpictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int Side = 84;

QImage blank(const QColor &back)
{
    QImage image(Side, Side, QImage::Format_RGB32);
    image.fill(back);
    return image;
}
} // namespace

QImage DefaultPictures::user()
{
    static const QImage picture = [] {
        QImage image = blank(QColor(226, 236, 252));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(92, 122, 176));
        p.drawEllipse(QRectF(27, 12, 30, 30));
        QPainterPath body;
        body.moveTo(12, 84);
        body.cubicTo(12, 52, 72, 52, 72, 84);
        body.closeSubpath();
        p.drawPath(body);
        return image;
    }();
    return picture;
}

QImage DefaultPictures::set()
{
    static const QImage picture = [] {
        QImage image = blank(QColor(255, 250, 236));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor edge(120, 104, 72);
        const QColor cards[] = {QColor(236, 214, 160), QColor(246, 230, 186), QColor(255, 255, 255)};
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(edge, 1.2));
            p.setBrush(cards[i]);
            p.drawRoundedRect(QRectF(14 + i * 6, 10 + i * 8, 48, 40), 4, 4);
        }
        p.setPen(QPen(QColor(70, 100, 170), 2.0));
        p.drawLine(QPointF(34, 38), QPointF(58, 38));
        p.drawLine(QPointF(34, 46), QPointF(52, 46));
        return image;
    }();
    return picture;
}
