#pragma once

#include <sys/types.h>

// Whether a process and those it started still work, for the keeper of a contained run (a child of
// a threaded process: it reads /proc alone, with no allocation and no lock). A run that works has a
// thread running, waiting for a processor or waiting on a disk; one whose every thread sleeps
// waits on something else (a lock never left, an answer that never comes, a sleep), however busy
// the machine: the time it spends so is counted apart from the time a busy machine takes.
class StallWatch
{
public:
    // Counts up to limitMs of sleep, from now.
    explicit StallWatch(int limitMs);

    // Looks at the process and those below it now: the time since the last look counts as sleep
    // when none of their threads works. True once the sleep counted passed the limit.
    bool stalled(pid_t process);

    // Whether a thread of the process, or of one below it, works now. True when what runs below
    // it cannot be told (a system without /proc/<id>/task/<id>/children): a run is never ended on
    // a guess.
    static bool working(pid_t process);

private:
    long long m_limitNs;
    long long m_asleepNs = 0;
    long long m_lastNs;
};
