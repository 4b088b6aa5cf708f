#include "cardicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
constexpr int Size = 24;
const QColor Ink(40, 52, 70);
const QColor Accent(32, 110, 190);

void lines(QPainter &p, const QList<std::pair<int, int>> &spans)
{
    // Text lines: each (left, right), one every 4 pixels from the top.
    int y = 5;
    for (const auto &[l, r] : spans) {
        p.drawLine(l, y, r, y);
        y += 4;
    }
}

void letter(QPainter &p, const QString &text, bool bold, bool italic, bool underline)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(17);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.drawText(QRect(0, 0, Size, Size), Qt::AlignCenter, text);
}

void arrow(QPainter &p, int x1, int x2, int y)
{
    // A horizontal arrow from x1 to x2 with its head at x2.
    p.drawLine(x1, y, x2, y);
    const int d = x2 > x1 ? -4 : 4;
    p.drawLine(x2, y, x2 + d, y - 3);
    p.drawLine(x2, y, x2 + d, y + 3);
}

void draw(QPainter &p, const QString &name)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (name == QLatin1String("fullscreen")) {
        p.drawRect(4, 6, 16, 12);
        p.drawLine(7, 9, 10, 9);
        p.drawLine(7, 9, 7, 12);
        p.drawLine(17, 15, 14, 15);
        p.drawLine(17, 15, 17, 12);
    } else if (name == QLatin1String("video")) {
        p.drawRoundedRect(3, 6, 18, 13, 2, 2);
        p.setBrush(Accent);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygon({QPoint(10, 9), QPoint(10, 16), QPoint(16, 12)}));
    } else if (name == QLatin1String("image")) {
        p.drawRect(3, 5, 18, 15);
        p.setBrush(Accent);
        p.setPen(Qt::NoPen);
        p.drawPolygon(
            QPolygon({QPoint(5, 18), QPoint(10, 11), QPoint(14, 16), QPoint(16, 13), QPoint(20, 18)}));
        p.setBrush(QColor(230, 170, 30));
        p.drawEllipse(QPoint(16, 9), 2, 2);
    } else if (name == QLatin1String("audio") || name == QLatin1String("speech")) {
        p.setBrush(Ink);
        p.drawPolygon(QPolygon(
            {QPoint(4, 10), QPoint(8, 10), QPoint(12, 6), QPoint(12, 18), QPoint(8, 14), QPoint(4, 14)}));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(name == QLatin1String("audio") ? Accent : Ink, 2));
        p.drawArc(QRect(10, 8, 7, 8), -60 * 16, 120 * 16);
        if (name == QLatin1String("audio")) {
            p.drawArc(QRect(10, 5, 11, 14), -60 * 16, 120 * 16);
        } else {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(9);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Accent);
            p.drawText(QRect(14, 12, 10, 12), Qt::AlignCenter, QStringLiteral("T"));
        }
    } else if (name == QLatin1String("text")) {
        lines(p, {{4, 20}, {4, 16}, {4, 20}, {4, 13}});
    } else if (name == QLatin1String("more")) {
        p.setBrush(Ink);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygon({QPoint(7, 10), QPoint(17, 10), QPoint(12, 15)}));
    } else if (name == QLatin1String("alignleft")) {
        lines(p, {{4, 20}, {4, 14}, {4, 20}, {4, 12}});
    } else if (name == QLatin1String("aligncenter")) {
        lines(p, {{4, 20}, {7, 17}, {4, 20}, {8, 16}});
    } else if (name == QLatin1String("alignright")) {
        lines(p, {{4, 20}, {10, 20}, {4, 20}, {12, 20}});
    } else if (name == QLatin1String("bold")) {
        letter(p, QStringLiteral("B"), true, false, false);
    } else if (name == QLatin1String("italic")) {
        letter(p, QStringLiteral("I"), false, true, false);
    } else if (name == QLatin1String("underline")) {
        letter(p, QStringLiteral("U"), false, false, true);
    } else if (name == QLatin1String("ltr") || name == QLatin1String("rtl")) {
        const bool rtl = name == QLatin1String("rtl");
        // A paragraph mark with an arrow under it.
        p.drawLine(12, 4, 12, 14);
        p.drawLine(16, 4, 16, 14);
        p.drawLine(9, 4, 17, 4);
        p.setBrush(Ink);
        p.drawEllipse(QPoint(10, 7), 2, 2);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Accent, 2, Qt::SolidLine, Qt::RoundCap));
        arrow(p, rtl ? 19 : 5, rtl ? 5 : 19, 19);
    } else if (name == QLatin1String("save")) {
        p.setPen(QPen(QColor(30, 140, 60), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygon({QPoint(5, 12), QPoint(10, 17), QPoint(19, 7)}));
    } else if (name == QLatin1String("close")) {
        p.setPen(QPen(QColor(180, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(6, 6, 18, 18);
        p.drawLine(18, 6, 6, 18);
    } else if (name == QLatin1String("highlight")) {
        p.fillRect(3, 15, 18, 6, QColor(255, 230, 0));
        p.drawPolygon(QPolygon({QPoint(8, 14), QPoint(14, 4), QPoint(18, 7), QPoint(12, 16)}));
    } else if (name == QLatin1String("formula")) {
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(13);
        f.setItalic(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, Size, Size), Qt::AlignCenter, QStringLiteral("fx"));
    }
}
} // namespace

QIcon cardIcon(const QString &name)
{
    static QHash<QString, QIcon> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        draw(p, name);
    }
    QIcon icon(pixmap);
    cache.insert(name, icon);
    return icon;
}
