#pragma once
// The system's millisecond tick counter: 32 bits, wrapping about every 49.7 days.

#include <cstdint>

std::uint32_t GetTickCount();
