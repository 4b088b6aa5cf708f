#pragma once

#include <QList>

// The places of a print run's cards on its sheets, in cutting order: consecutive cards take the
// same position on consecutive pages, and a position is filled on every page before the next one
// is used. Cut, the stack of position 1 holds the first cards in order, position 2 the next, and
// so on, so the stacks laid one after another give the cards in selection order.
class SheetSlots
{
public:
    // Cards start to end (1-based indices into the gathered cards, start <= end) on pages of
    // perPage positions.
    SheetSlots(int start, int end, int perPage);

    int pages() const { return m_pages; }
    int perPage() const { return m_perPage; }
    // The card index at a position (1-based) of a page (1-based), 0 for an empty place.
    int card(int page, int position) const;
    // Every slot in page order, as slot k = (page - 1) * perPage + position holds it.
    const QList<int> &entries() const { return m_slots; }

    static int pageCount(int cards, int perPage) { return (cards - 1) / perPage + 1; }

private:
    int m_perPage;
    int m_pages;
    QList<int> m_slots;
};
