#include "autoreview.h"

void AutoReview::entryChosen()
{
    m_timer = true;
    m_phase = 0;
}

void AutoReview::buttonClicked(int comboIndex)
{
    if (m_timer) {
        m_timer = false;
        m_running = false;
        return;
    }
    m_index = comboIndex < 0 ? 0 : comboIndex;
    m_phase = 0;
    m_timer = true;
    m_running = true;
}

void AutoReview::newList()
{
    m_timer = false;
    m_running = false;
    m_index = 0;
    m_phase = 0;
}

AutoReview::Step AutoReview::tick(bool quiet, int entryCount, bool viewsLocked)
{
    if (!m_timer || !quiet)
        return Step::Wait;
    if (!m_running) {
        // The one reading of side B after a card change, wherever the last review ended.
        m_timer = false;
        return Step::ReadSideB;
    }
    if (m_phase == 1)
        ++m_index;
    if (m_index >= entryCount) {
        m_timer = false;
        m_running = false;
        return Step::Stopped;
    }
    m_phase = (m_phase + 1) % 2;
    if (m_phase == 0) {
        // A card being edited stays; the next tick reads its side B again.
        return viewsLocked ? Step::Select : Step::Wait;
    }
    return Step::ReadSideB;
}
