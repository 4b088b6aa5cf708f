#pragma once

#include "groupstore.h"

#include <QHash>
#include <QImage>
#include <array>

// The small box histogram of each group node: how the cards of a group and of every group below it
// are spread over the boxes.
class GroupHistogram
{
public:
    // 0..9: enabled cards in that box; 10: every other card (disabled, or a box outside 0..9);
    // 11: all cards.
    using Counters = std::array<int, 12>;
    static constexpr int Other = 10;
    static constexpr int Total = 11;
    static constexpr int Width = 23;
    static constexpr int Height = 16;

    // The counters of the set's groups (key: group id), each covering the group and every group
    // below it, and of the root (key 0), covering the cards of every group the tree shows. A card
    // counts once per link. The links and the cards' boxes are read whole once for a set; later
    // counts read only the cards and links written since, so a count after an answer stays cheap.
    static QHash<qint64, Counters> count(int setId, const QList<GroupStore::Group> &groups);

    // The icon of a node: bars for boxes 1 to 6 in the chart colours, the total in the corner;
    // for a right-to-left interface the bars stand mirrored and the total in the right corner.
    static QImage draw(const Counters &counters, bool rightToLeft);
};
