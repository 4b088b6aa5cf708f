#pragma once

#include <algorithm>

// The work a drawing has asked for so far, against its bound (MetafileBounds::MaxWork): each step
// is charged before it is done, and a step past the bound is not done, nor anything after it. One
// for a WMF's records (WmfWorkMeter) and an EMF's painting (EmfWorkMeter), in the same unit.
class WorkCount
{
public:
    explicit WorkCount(double bound) : m_bound(bound) {}

    // Whether the work fits in what is left; once one does not, none does.
    bool charge(double work)
    {
        // A size that is no number is past any bound.
        if (m_exceeded || !(work <= m_bound - m_used)) {
            m_exceeded = true;
            return false;
        }
        m_used += std::max(work, 1.0);
        return true;
    }

    bool exceeded() const { return m_exceeded; }
    double used() const { return m_used; }
    double left() const { return m_bound - m_used; }

private:
    double m_bound;
    double m_used = 0;
    bool m_exceeded = false;
};

// What a metered drawing comes to.
enum class DrawingResult {
    Drawn,
    NotDrawn,    // damaged, of no size, or its drawing could not be written
    TooMuchWork, // it asks for more work than its bound
    OutOfTime    // its drawing ran out of time: it took more work than was counted
};
