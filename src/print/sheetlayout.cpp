#include "sheetlayout.h"

#include <cstdlib>

SheetLayout::SheetLayout(int cardsPerPage)
    : m_columns(cardsPerPage == 8 ? 2 : 3), m_rows(cardsPerPage == 8 ? 4 : 5)
{}

QSizeF SheetLayout::pageUnits(PrintSide side) const
{
    if (eightAPage() && side == PrintSide::A)
        return {209, 296};
    return {210, 297};
}

int SheetLayout::column(PrintSide side, int position) const
{
    const int perPage = this->perPage();
    return side == PrintSide::A ? (position - 1) % m_columns : (perPage - position) % m_columns;
}

QRectF SheetLayout::gridRect(PrintSide side, int position) const
{
    const QSizeF page = pageUnits(side);
    const double w = page.width() / m_columns;
    const double h = page.height() / m_rows;
    return {column(side, position) * w, row(position) * h, w, h};
}

QRectF SheetLayout::cardRect(PrintSide side, int position) const
{
    return gridRect(side, position).adjusted(3, 3, -3, -3);
}

QList<QLineF> SheetLayout::cutMarks(int position) const
{
    const QRectF grid = gridRect(PrintSide::B, position);
    // Eight a page insets the whole rectangle by 0.1 unit; fifteen a page only its right and lower
    // edges, so neighbouring marks run 0.2 or 0.1 unit apart.
    const double near = eightAPage() ? 0.1 : 0;
    const double xl = grid.left() + near;
    const double yt = grid.top() + near;
    const double xr = grid.right() - 0.1;
    const double yb = grid.bottom() - 0.1;
    constexpr double m = 0.7;
    return {
        {xl + m, yt, xl, yt}, {xr - m, yb, xr, yb}, {xl, yt + m, xl, yt}, {xr, yb - m, xr, yb},
        {xl + m, yb, xl, yb}, {xr - m, yt, xr, yt}, {xr, yt + m, xr, yt}, {xl, yb - m, xl, yb},
    };
}

QPointF SheetLayout::detailPoint(int position) const
{
    const QRectF grid = gridRect(PrintSide::A, position);
    return {grid.left() + 2, grid.bottom() - 7};
}

SheetLayout::Split SheetLayout::split(const QRectF &card, bool hasPicture, int share)
{
    if (!hasPicture)
        return {card, QRectF()};
    const double f = std::abs(share) / 100.0;
    const double pictureHeight = f * card.height();
    const double textHeight = card.height() - pictureHeight;
    Split s;
    if (share < 1) {
        s.text = QRectF(card.left(), card.top(), card.width(), textHeight);
        s.picture = QRectF(card.left(), card.top() + textHeight, card.width(), pictureHeight);
    } else {
        s.picture = QRectF(card.left(), card.top(), card.width(), pictureHeight);
        s.text = QRectF(card.left(), card.top() + pictureHeight, card.width(), textHeight);
    }
    if (f >= 1)
        s.text = QRectF();
    return s;
}
