#pragma once
// What the drills measure of the running process: CPU time, resident memory, and the drill's
// length, which `make test` keeps short and `make soak` stretches.

#include <cstdint>

// User plus system CPU seconds of this process, all threads.
double CpuSeconds();

// Resident memory of this process in KiB.
std::int64_t ResidentKiB();

// True when built with AddressSanitizer, whose quarantine makes resident memory meaningless.
bool UnderAddressSanitizer();

// Seconds a fault drill runs: TALVO_DRILL_SECONDS, else `fallback`.
int DrillSeconds(int fallback);

// Monotonic milliseconds.
std::uint64_t NowMs();
