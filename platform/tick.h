#pragma once
// The system's millisecond tick counter: 32 bits, wrapping about every 49.7 days.

#include <cstdint>

#if defined(_WIN32)
#include "platform/win/windows_api.h"
#else
std::uint32_t GetTickCount();
#endif

// The counter as the callers keep it (on Windows the call gives a DWORD).
inline std::uint32_t TickCount() {
    return static_cast<std::uint32_t>(GetTickCount());
}
