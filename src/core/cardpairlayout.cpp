#include "cardpairlayout.h"

#include "appstate.h"
#include "windowlook.h"

#include "platform/widgets/windowutils.h"

#include <QWidget>

#include <algorithm>
#include <optional>
#include <cmath>

QWidget *CardPairLayout::newSplitter(QWidget *window, const QString &name, Qt::Orientation orientation)
{
    auto *bar = new QWidget(window);
    bar->setObjectName(name);
    bar->setCursor(orientation == Qt::Horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    bar->installEventFilter(window);
    bar->setVisible(false);
    return bar;
}

void CardPairLayout::place(QWidget *w, double left, double top, double width, double height)
{
    if (!w || width < 0 || height < 0)
        return;
    m_twips[w] = QRect(int(std::lround(left)), int(std::lround(top)), int(std::lround(width)),
                       int(std::lround(height)));
    placeTwips(w, left, top, width, height);
}

void CardPairLayout::swapPlaces(const QWidget *a, const QWidget *b)
{
    const auto ia = m_twips.constFind(a);
    const auto ib = m_twips.constFind(b);
    const std::optional<QRect> ra = ia != m_twips.constEnd() ? std::optional<QRect>(*ia) : std::nullopt;
    const std::optional<QRect> rb = ib != m_twips.constEnd() ? std::optional<QRect>(*ib) : std::nullopt;
    m_twips.remove(a);
    m_twips.remove(b);
    if (rb)
        m_twips.insert(a, *rb);
    if (ra)
        m_twips.insert(b, *ra);
}

QRect CardPairLayout::rect(const QWidget *w) const
{
    const auto it = m_twips.constFind(w);
    if (it != m_twips.constEnd())
        return *it;
    const QRect g = w->geometry();
    return {pixelsToTwips(g.x()), pixelsToTwips(g.y()), pixelsToTwips(g.width()), pixelsToTwips(g.height())};
}

bool CardPairLayout::viewEvent(QWidget *sideA, QWidget *sideB, const QWidget *sender, const QString &name,
                               const QString &value, QString &response)
{
    response = value;
    if (name.compare(QLatin1String("fullscreen"), Qt::CaseInsensitive) != 0)
        return false;
    const QString t = value.trimmed();
    bool number = false;
    const double n = t.toDouble(&number);
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) != 0 && !(number && n != 0))
        return true;

    const QRect a = rect(sideA);
    const QRect b = rect(sideB);
    if (sender == sideA) {
        if (b.top() <= 0)
            return false; // side B has the area itself
        place(sideA, a.left(), a.top(), b.left() + b.width() - a.left(), b.top() + b.height() - a.top());
        place(sideB, b.left(), OffScreenTop, b.width(), b.height());
    } else if (sender == sideB) {
        if (a.top() <= 0)
            return false;
        const double h = std::round(double(b.top() + b.height() - a.top()));
        const double w = std::round(double(b.left() + b.width() - a.left()));
        place(sideB, a.left(), a.top(), w, h);
        place(sideA, a.left(), OffScreenTop, a.width(), a.height());
    }
    return false;
}

double CardPairLayout::firstLength(double wanted, double room, double minFirst, double minSecond)
{
    if (room < minFirst + minSecond)
        return wanted; // a window below its own minimum: nothing fits
    return std::clamp(wanted, minFirst, room - minSecond);
}

double CardPairLayout::minimumHeight(const QWidget *view)
{
    return pixelsToTwips(view->minimumHeight());
}

double CardPairLayout::minimumWidth(const QWidget *view)
{
    return pixelsToTwips(view->minimumWidth());
}

int CardPairLayout::share(double position, double span)
{
    if (span <= 0)
        return -1;
    return std::clamp(int(std::lround(position / span * 100.0)), 20, 70);
}

bool CardPairLayout::dragStacked(Qt::MouseButtons buttons, const QWidget *bar, const QWidget *sideA,
                                 const QWidget *sideB, int y) const
{
    if (!(buttons & Qt::LeftButton))
        return false;
    const QRect r = rect(bar);
    const QRect a = rect(sideA);
    const QRect b = rect(sideB);
    const int p = share(r.top() + pixelsToTwips(y) - 60 - a.top(), a.height() + b.height());
    if (p < 0)
        return false;
    appState().FlashCardPositionPercentH = p;
    return true;
}

bool CardPairLayout::dragSideBySide(Qt::MouseButtons buttons, const QWidget *bar, int x,
                                    const QWidget *window) const
{
    if (!(buttons & Qt::LeftButton))
        return false;
    // The bar's own x, counted from its logical left edge.
    if (window->layoutDirection() == Qt::RightToLeft)
        x = bar->width() - x;
    const int p = share(rect(bar).left() + pixelsToTwips(x) - 60, pixelsToTwips(window->width()));
    if (p < 0)
        return false;
    appState().FlashCardPositionPercentV = p;
    return true;
}
