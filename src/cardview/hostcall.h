#pragma once

#include "flashcardhost.h"

// A guarded call of a card view's host: skipped without a host, and a host that throws is taken
// as one that does not offer the member.
template <typename Fn> bool callHostGuarded(FlashCardHost *host, Fn &&fn)
{
    if (!host)
        return false;
    try {
        return fn(*host);
    } catch (...) {
        return false;
    }
}
