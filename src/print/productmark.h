#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

class QFont;
class QImage;

// The product name written across the middle of a printed card picture, one letter at a time,
// each letter in the colour the picture has just below it, so the letters take on the colours
// around them.
class ProductMark
{
public:
    static constexpr const char *Text = "Morvik Quendal";

    // Top left corners of the letters on a picture of this size (letters stepped evenly from
    // 37.5 % of the width along the row at 47.5 % of the height).
    static QList<QPoint> letterPositions(QSize picture);
    // The row whose colour letter i takes: the picture's middle row.
    static int colourRow(QSize picture);

    // The mark's italic at 14 q points. The chancery italic it was drawn in is missing here; the
    // next family stands in.
    static QFont font(int q);

    // Draws the mark into the picture at quality q (the font is 14 q points on a 96 dpi bitmap).
    static void InsertMorvik(QImage &picture, int q);
};
