#include "sheetslots.h"

SheetSlots::SheetSlots(int start, int end, int perPage)
    : m_perPage(perPage), m_pages(pageCount(end - start + 1, perPage))
{
    const int m = end - start + 1;
    m_slots.fill(0, qsizetype(m_pages) * perPage);
    for (int i = 1; i <= m; ++i)
        m_slots[((i - 1) % m_pages) * perPage + (i - 1) / m_pages] = start + i - 1;
}

int SheetSlots::card(int page, int position) const
{
    const qsizetype k = qsizetype(page - 1) * m_perPage + position - 1;
    return k >= 0 && k < m_slots.size() ? m_slots.at(k) : 0;
}
