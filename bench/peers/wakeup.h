#pragma once
// One thread wake-up on this machine, measured the way ours pays it beyond the floor: a thread
// blocked in poll() on an eventfd, woken by another thread's write, the time from the write to
// the woken thread's return. Taken with the other figures of the same run.

namespace peers {

// The median over `count` wake-ups in microseconds, each after the waiter has slept a few
// milliseconds (as between two packets 10 ms apart).
double MeasureWakeup(int count);

}  // namespace peers
