#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The longest the window's events stood still while it lives (or since the last restart), measured
// by a timer of 5 ms that comes late for as long as they do.
class WindowHolds
{
public:
    WindowHolds()
    {
        m_tick.setInterval(5);
        QObject::connect(&m_tick, &QTimer::timeout,
                         [this] { m_longest = qMax(m_longest, m_since.restart()); });
        restart();
        m_tick.start();
    }
    void restart()
    {
        m_since.start();
        m_longest = 0;
    }
    // In milliseconds, the hold under way (one that has not ended yet) included.
    qint64 longest() const { return qMax(m_longest, m_since.elapsed()); }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};
