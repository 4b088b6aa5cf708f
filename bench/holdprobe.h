// How long the window's thread is held: for as long as a timer of 5 ms comes late.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

class HoldProbe
{
public:
    HoldProbe()
    {
        m_probe.setInterval(5);
        QObject::connect(&m_probe, &QTimer::timeout, [this] { tick(); });
    }
    // Runs the events for ms (and, with done, until it holds, at most ten minutes), first calling
    // first from the event loop; the longest hold meanwhile, in milliseconds.
    double runFor(int ms, const std::function<void()> &first = {}, const std::function<bool()> &done = {})
    {
        m_longest = 0;
        m_sinceTick.start();
        m_probe.start();
        if (first)
            QTimer::singleShot(0, first);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms || (done && !done() && clock.elapsed() < 600000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tick(); // a hold that ends the run has had no tick after it
        m_probe.stop();
        return m_longest;
    }

private:
    void tick()
    {
        m_longest = std::max(m_longest, double(m_sinceTick.nsecsElapsed()) / 1e6 - 5);
        m_sinceTick.start();
    }

    QTimer m_probe;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
};
