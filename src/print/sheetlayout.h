#pragma once

#include "printcard.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The geometry of one kind of A4 sheet, eight cards (two columns, four rows) or fifteen (three
// columns, five rows), in page units of about a millimetre with the origin at the top left of the
// printable page. Side B stands in the mirrored column of side A's, so that a sheet turned over
// from left to right puts every card's side B behind its side A.
class SheetLayout
{
public:
    explicit SheetLayout(int cardsPerPage); // 8, or 15 for any other value

    int perPage() const { return m_columns * m_rows; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    bool eightAPage() const { return m_columns == 2; }

    // The page's size in units: 210 x 297, but 209 x 296 for side A of eight-a-page sheets.
    QSizeF pageUnits(PrintSide side) const;
    // Height of a side's bitmaps at quality 1 and scale 100; the width is always 400.
    int baseHeight() const { return eightAPage() ? 282 : 339; }
    static constexpr int BaseWidth = 400;

    int row(int position) const { return (position - 1) / m_columns; }
    int column(PrintSide side, int position) const;
    QRectF gridRect(PrintSide side, int position) const;
    // Where the card is printed: 3 units inside its grid rectangle on every side.
    QRectF cardRect(PrintSide side, int position) const;
    // The eight short corner lines of a side B card, each from its first point to its second.
    QList<QLineF> cutMarks(int position) const;
    // The top left of a side A card's detail line.
    QPointF detailPoint(int position) const;

    // Side B cards of fifteen-a-page sheets are turned by 180 degrees in their places.
    bool turns(PrintSide side) const { return side == PrintSide::B && !eightAPage(); }
    // Side B pages of fifteen-a-page sheets are composed whole and then sent as one picture, so
    // a cancel drops the page being composed.
    bool composesWholePages(PrintSide side) const { return turns(side); }
    // Every picture but the side A ones of fifteen-a-page sheets carries the product-name mark.
    bool marksPicture(PrintSide side) const { return side == PrintSide::B || eightAPage(); }
    // Only eight-a-page side B drops the in-text sound markers from the text.
    bool removesMarkers(PrintSide side) const { return side == PrintSide::B && eightAPage(); }

    // How a card rectangle is split between a side's text and picture by its signed share
    // (negative: text above, positive: picture above). An empty rectangle is not drawn.
    struct Split
    {
        QRectF text;
        QRectF picture;
    };
    static Split split(const QRectF &card, bool hasPicture, int share);

private:
    int m_columns;
    int m_rows;
};
