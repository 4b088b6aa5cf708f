#include "listhistory.h"

QString ListHistory::key(int position) const
{
    return position >= 1 && position <= Slots ? m_keys[position] : QString();
}

void ListHistory::record(const QString &key)
{
    m_position = m_position % Slots + 1;
    m_keys[m_position] = key;
}

void ListHistory::dropLast()
{
    if (m_position > 0)
        --m_position;
}

bool ListHistory::stepBack(QString &key)
{
    if (m_position < 2)
        return false;
    m_position -= 2;
    key = m_keys[m_position + 1];
    return true;
}
