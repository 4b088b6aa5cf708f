#pragma once

#include <QString>
#include <functional>

// What the add-card window calls in parts built beside it. The program's wiring fills these in;
// left empty, the call does nothing.
struct AuthoringHooks
{
    // Fills the card list for a list key ("#" + card id shows that card; any other text is looked
    // up as a card title among the user's cards) in the given order, and brings the list up.
    std::function<void(const QString &listKey, const QString &order)> showCardList;
};

AuthoringHooks &authoringHooks();
