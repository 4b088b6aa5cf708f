#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// How many of a shape's edges cross each row of the canvas, for the work meters: a polygon is
// filled row by row, each row sorting the edges that cross it, so that a shape whose edges all
// cross the same rows costs far more than one of as many edges side by side. Rows are counted
// within the canvas's top and bottom, where the painters clip.
class RowCrossings
{
public:
    // The rows from top to bottom, in the canvas's pixels, clamped to its height.
    RowCrossings(double top, double bottom, int height)
        : m_top(clampRow(std::floor(top), height)), m_bottom(clampRow(std::ceil(bottom), height)),
          m_height(height), m_starts(size_t(m_bottom - m_top) + 2, 0)
    {}

    // An edge from y0 to y1, either way; the rows it crosses.
    double add(double y0, double y1)
    {
        const int from = std::max(clampRow(std::floor(std::min(y0, y1)), m_height), m_top);
        const int to = std::min(clampRow(std::ceil(std::max(y0, y1)), m_height), m_bottom);
        if (to <= from)
            return 0;
        m_starts[size_t(from - m_top)] += 1;
        m_starts[size_t(to - m_top)] -= 1;
        return to - from;
    }

    int rows() const { return m_bottom - m_top; }

    // The sum over the rows of what the edges crossing each cost.
    template <typename Cost> double sum(Cost cost) const
    {
        double total = 0;
        double crossing = 0;
        for (int row = 0; row < rows(); ++row) {
            crossing += m_starts[size_t(row)];
            total += cost(crossing);
        }
        return total;
    }

private:
    static int clampRow(double row, int height) { return int(std::min(std::max(row, 0.0), double(height))); }

    int m_top;
    int m_bottom;
    int m_height;
    std::vector<double> m_starts; // edges starting on a row, less those ending there
};
