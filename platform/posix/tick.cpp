/*
 * Returns milliseconds from the monotonic clock, truncated to 32 bits so the count wraps.
 */
#include "platform/tick.h"

#include <time.h>

std::uint32_t GetTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000;
    return static_cast<std::uint32_t>(ms);
}
