#include "cardgeometry.h"

#include "platform/widgets/windowutils.h"

#include <algorithm>
#include <cmath>

namespace {
int sign(int v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}
} // namespace

CardGeometry::Header CardGeometry::header(double viewWidth, double labelWidth)
{
    const double W = viewWidth;
    const double areaW = std::max(W - 2 * Margin, 1.0);
    // Never over the box button (hidden or not).
    constexpr double boxButtonEnd = 120 + 915 + 120;
    Header h;
    h.stripBeside = boxButtonEnd < W - StripWidth - 120;
    if (h.stripBeside) {
        const double left = W - StripWidth - 120;
        double top = 60;
        h.bottom = AreaTop;
        if (Margin + labelWidth + 120 > left) {
            top = 300;
            h.bottom = top + StripRow + 45;
            h.labelStepsDown = true;
        }
        h.strip = QRectF(left, top, StripWidth, StripRow);
        h.flowWidth = StripWidth;
        h.labelsEnd = left - 120;
        return h;
    }
    const int rows = stripPlaces(areaW).rows;
    h.strip = QRectF(Margin, 735, areaW, rows * StripRow);
    h.flowWidth = areaW;
    h.bottom = 735 + rows * StripRow + 45;
    h.labelsEnd = W - Margin;
    return h;
}

CardGeometry::Panes CardGeometry::panes(int sideType, int percent, double top, double height)
{
    const double s = SplitterHeight;
    const double p = percent;
    const double Ha = height;
    Panes r;
    r.twoPanes = sideType == 3 || sideType == 5 || sideType == 9;
    r.textTop = r.mediaTop = r.splitTop = top;
    r.textHeight = r.mediaHeight = Ha;
    if (r.twoPanes && p <= 0) {
        // Text on top: its height includes the splitter's room.
        r.mediaTop = top - Ha * p / 100;
        r.mediaHeight = Ha * (p + 100) / 100;
        r.textHeight = -Ha * p / 100 - s;
        r.splitTop = r.mediaTop - s;
    } else if (r.twoPanes) {
        r.textTop = top + Ha * p / 100;
        r.textHeight = Ha * (100 - p) / 100;
        r.mediaHeight = Ha * p / 100 - s;
        r.splitTop = r.textTop - s;
    }
    return r;
}

CardGeometry::StripPlaces CardGeometry::stripPlaces(double width)
{
    // The places of the design when the strip has its full width; else they wrap.
    constexpr double lefts[] = {0, 600, 1200, 2010, 2820};
    constexpr double Gap = 45;
    StripPlaces r;
    const bool oneRow = width >= StripWidth;
    double x = 0;
    double y = 0;
    for (int place = 0; place < 5; ++place) {
        const double w = stripPlaceWidth(place);
        if (oneRow) {
            x = lefts[place];
        } else if (x > 0 && x + w > width) {
            x = 0;
            y += StripRow;
            ++r.rows;
        }
        r.origins << QPointF(x, y);
        x += w + Gap;
    }
    return r;
}

CardGeometry::Flow CardGeometry::flowGroups(const QList<int> &groupWidths, int width, int rowHeight, int gap,
                                            int top)
{
    Flow r;
    int x = 0;
    int y = top;
    for (const int w : groupWidths) {
        if (x > 0 && x + w > width) {
            x = 0;
            y += rowHeight;
        }
        r.origins << QPoint(x, y);
        x += w + gap;
    }
    r.height = y + rowHeight;
    return r;
}

QRect CardGeometry::fitted(const QSizeF &picture, const QSizeF &panel)
{
    const double ph = picture.height();
    const double pw = picture.width();
    const double panelW = panel.width();
    const double panelH = panel.height();
    if (ph / panelH <= pw / panelW) {
        const double h = panelW * ph / pw;
        return QRectF(0, (panelH - h) / 2, panelW, h).toRect();
    }
    const double w = panelH * pw / ph;
    return QRectF((panelW - w) / 2, 0, w, panelH).toRect();
}

QRect CardGeometry::centred(const QSizeF &picture, const QSizeF &panel)
{
    return QRect(int(std::floor((panel.width() - picture.width()) / 2)),
                 int(std::floor((panel.height() - picture.height()) / 2)), int(picture.width()),
                 int(picture.height()));
}

QRect CardGeometry::testPicture(int index, const QSizeF &picture, const QSizeF &panel)
{
    const double gap = 120.0 / TwipsPerPixel;
    const double ch = std::round((panel.height() - gap) / 2);
    const double cw = std::round((panel.width() - 2 * gap) / 3);
    const double ph = picture.height();
    const double pw = picture.width();
    const double rowTop = (ch + gap) * (index % 2);
    const double columnLeft = (cw + gap) * (index / 2);
    double w, h, x, y;
    if (ph / pw >= ch / cw) {
        h = ch;
        y = rowTop;
        w = h * pw / ph;
        x = columnLeft + (cw - w) / 2;
    } else {
        w = cw;
        x = columnLeft;
        h = w * ph / pw;
        y = rowTop + (ch - h) / 2;
    }
    return QRectF(x, y, w, h).toRect();
}

QPoint CardGeometry::panned(const QRect &img, const QRect &panel, const QPoint &moved, const QPoint &pixelPos)
{
    int x = img.x() + moved.x();
    int y = img.y() + moved.y();
    if (x + img.width() < panel.width())
        x = panel.width() - img.width(); // no gap at the right
    if (x > 0)
        x = 0;
    if (y > 0)
        y = 0;
    if (y + img.height() < panel.height())
        y = panel.height() - img.height(); // no gap at the bottom
    QPoint pos = pixelPos;
    if (img.width() > panel.width() && std::abs(x - img.x()) > 10)
        pos.setX(twipsToPixels(x));
    if (img.height() > panel.height() && std::abs(y - img.y()) > 10)
        pos.setY(twipsToPixels(y));
    return pos;
}

int CardGeometry::share(int percent)
{
    return percent == 0 ? 0 : sign(percent) * std::clamp(std::abs(percent), 20, 80);
}

std::optional<int> CardGeometry::draggedShare(double viewHeight, const QRect &split, int moved, int percent)
{
    const double areaH = viewHeight - AreaTop - 120;
    if (areaH <= 0 || std::abs(moved) * 100.0 <= areaH / 50)
        return std::nullopt;
    const int q = int(std::lround((split.y() - AreaTop + moved + split.height()) * 100 / areaH));
    return int(std::floor(q / 2.0)) * 2 * sign(percent);
}

int CardGeometry::swappedShare(int percent)
{
    return sign(percent) * (std::abs(percent) - 100);
}

QRect CardGeometry::toPixels(double left, double top, double width, double height)
{
    const int x = twipsToPixels(left);
    const int y = twipsToPixels(top);
    return QRect(x, y, std::max(0, twipsToPixels(left + width) - x),
                 std::max(0, twipsToPixels(top + height) - y));
}

QRect CardGeometry::toTwips(const QRect &g)
{
    return QRect(g.x() * TwipsPerPixel, g.y() * TwipsPerPixel, g.width() * TwipsPerPixel,
                 g.height() * TwipsPerPixel);
}

double CardGeometry::leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == QLatin1Char('-') || t.at(end) == QLatin1Char('+')))
        ++end;
    while (end < t.size() && (t.at(end).isDigit() || t.at(end) == QLatin1Char('.')))
        ++end;
    return t.left(end).toDouble();
}

int CardGeometry::sideType(const QString &text)
{
    const double number = leadingNumber(text);
    return number > 1 ? int(std::lround(number)) : 1;
}
