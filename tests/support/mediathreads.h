#pragma once

// The media framework runs its pipelines on pooled threads, which end by themselves some fifteen
// seconds after their last use. One that ends while the leak checker holds the process still at
// its exit makes the checker itself fail, now and then, on a loaded machine. A test that played
// media calls this last: the idle pooled threads are told to end, and it waits until the
// process's count of threads has held still for a second (ten seconds at most).
void endIdleMediaThreads();
