#pragma once

#include "cards/cardfilter.h"

#include <QHash>
#include <QList>
#include <array>
#include <optional>
#include <vector>

// The numbers behind the report window's charts, read with a few grouped or windowed queries.

// The cards of a set by box under a card filter.
struct BoxCounts
{
    // Index 1..9 a box, 10 every box above 9; index 0 unused.
    std::array<int, 11> total{}; // enabled cards
    std::array<int, 11> due{};   // enabled cards due now (next ask date strictly before now)
    std::array<int, 11> bar{};   // enabled cards in exactly box 0..10, as the box bar shows them
    int all = 0;                 // every card that passes the filter, disabled ones included
    int disabled = 0;
    // The earliest next ask date after now of an enabled card in a box above 0; no due count can
    // change before it. Never (a large date) when there is none.
    double nextDue = 0;

    bool operator==(const BoxCounts &) const = default;

    static BoxCounts read(int setId, const CardFilter &filter, double now);

    // A count axis up to at least `top`: its top and its step, whole numbers (1, 2 or 5 times a
    // power of ten) and at most eight steps, so that no two labels read the same.
    struct Axis
    {
        int top = 1;
        int step = 1;
        bool operator==(const Axis &) const = default;
    };
    static Axis axisFor(int top);
};

// For each of the last 30 days (row 1 is 29 days ago, row 30 today) and each column k = 1..9:
// how many cards of the set had, by their latest answer "knew" or "did not know" up to the end
// of that day, been answered at all (k = 1) or been known in box k - 1 or higher (k >= 2). Only
// cards that exist in the set (and in the group, when one is chosen) count.
class ProgressCounts
{
public:
    static constexpr int Days = 30;
    using Table = std::array<std::array<int, 10>, Days + 1>; // [row][column]; row 0, column 0 unused

    // Reads the table for the day of `today` (its midnight as a serial day). The answers older
    // than the thirty days are summed up once and kept while nothing older changes: a refresh
    // then reads only the answers of the thirty days.
    Table read(int setId, int groupId, double today);

    // The days (rows 1..days) whose dates the chart writes under a plot where a day takes
    // dayWidth and a date label labelWidth: the first day and today always, the days between
    // at steps wide enough for their labels not to meet, none closer to today than a step.
    static QList<int> labelledDays(int days, double dayWidth, double labelWidth);

    // Forgets the kept summary (tests and benchmarks measure a first load with it).
    void clear() { m_base.reset(); }
    // Whether the last read kept the summary for the next one.
    bool keepsSummary() const { return m_base.has_value(); }

    // What tells that the summary may be out of date: the count of the writes that can touch it,
    // and the database's data version (another connection's commit).
    struct BaseMark
    {
        qint64 changes = -1;
        qint64 dataVersion = -1;
        bool operator==(const BaseMark &) const = default;
    };

private:
    struct Latest
    {
        qint64 id = 0;
        qint8 reached = -1; // -1 no answer; 0 answered; 1..8 known in that box or higher
    };
    // Each counted card's latest answer before the window's first day.
    static QHash<int, Latest> readBase(int setId, const std::vector<int> &cards, double before);

    struct Base
    {
        std::vector<int> cards; // the ids of the cards that count, sorted
        QHash<int, Latest> latest;
        int setId = 0;
        int groupId = 0;
        double before = 0;
        BaseMark mark;
    };
    std::optional<Base> m_base;
};

// Whether anything the report reads may have changed since the last look: any write on the
// program's connection, or a commit by another connection.
class ReportChangeMark
{
public:
    static ReportChangeMark now();
    bool isValid() const { return handle != nullptr; }
    bool operator==(const ReportChangeMark &) const = default;

private:
    const void *handle = nullptr;
    qint64 changes = -1;
    qint64 dataVersion = -1;
};
