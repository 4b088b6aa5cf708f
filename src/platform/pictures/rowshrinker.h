#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// The loops over every pixel hold no branch a fuzzer learns from; its tracing of each comparison
// would make them ten times slower than a user's program and hide the slow inputs that matter
// (kept apart, for the tracing comes after inlining).
#if defined(__clang__)
#define PIXEL_LOOP __attribute__((no_sanitize("coverage"), noinline))
#else
#define PIXEL_LOOP
#endif

// Takes a picture's rows one at a time, top down, and keeps them at a smaller size (or the same):
// each pixel kept is the average of the box of pixels it stands for, weighted by their alpha. So a
// picture is never held whole at a size larger than the one it is shown at.
//
// Rows of one colour cost only the kept row they fall in, and the kept rows they make alone are
// filled at once: a file of a few bytes that claims a large picture of one colour, or whose data
// ends early, is read in time of its bytes and the kept size, never of the size it claims.
class RowShrinker
{
public:
    // Rows of ARGB32 pixels; premultiplied: whether their colours are already multiplied by alpha.
    RowShrinker(QSize from, QSize to, bool premultiplied);

    bool isNull() const { return m_out.isNull(); }

    void add(const quint32 *row);
    // That many rows, each of the one pixel.
    void addUniform(quint32 pixel, int rows);
    // Every row not yet given is of the one pixel: what a picture whose data ended shows there.
    void fillRest(quint32 pixel) { addUniform(pixel, m_from.height() - m_in); }

    // Once every row is in.
    QImage take();

    // Whether the width pixels of a row are all the same.
    static bool uniform(const void *row, int width, int pixelBytes);

private:
    int rowStart(int outRow) const { return int(qint64(outRow) * m_from.height() / m_to.height()); }
    int rowEnd(int outRow) const { return rowStart(outRow + 1); }
    void addRow(const quint32 *row);
    void addToSums(quint32 pixel, int rows);
    void emitRow();
    // The kept pixel of a box of that pixel alone, as emitRow() makes it.
    quint32 keptPixel(quint32 pixel) const;
    void fillOutRows(int first, int count, quint32 kept);

    QSize m_from;
    QSize m_to;
    bool m_premultiplied;
    QImage m_out;
    std::vector<int> m_columns;         // where each kept column's box starts in a row
    std::vector<double> m_columnShares; // 1 / the width of each kept column's box
    std::vector<quint64> m_sums;
    int m_in = 0;
    int m_outRow = 0;
    int m_filledRow = -1; // the last kept row filled with one pixel, that one
    quint32 m_filledPixel = 0;
};
