#pragma once

#include <QString>
#include <functional>

// What the group tree calls in parts built beside it. The program's wiring fills these in; left
// empty, the menu entry that needs one is disabled.
struct GroupHooks
{
    // Shows the cards of a card id list ("(12,40)") in the card list under its list key "*List".
    std::function<void(const QString &cardIds)> showCardList;
};

GroupHooks &groupHooks();
