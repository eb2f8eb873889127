#pragma once
// The wait between two commands on the line. Commands carry no terminator, so the controller
// tells them apart only by the silence between them; meanwhile the station must stay alive:
// received packets, timer ticks and hand-overs from the port thread are handled during the wait.

#include <cstdint>

using TickSource = std::uint32_t (*)();

// Returns once the tick counter has advanced by at least `ms` since the call began (an
// unsigned 32-bit difference, so the wrap of the counter does no harm). Serves Qt's event queue
// at least once, also for 0, and handles each event as it arrives; between events it sleeps
// until the next event or the deadline. Needs a QCoreApplication; call it on the main thread.
void Pause(std::uint32_t ms);

// The same wait on another tick source (tests drive it across the wrap).
void PauseOn(std::uint32_t ms, TickSource tick);
