#pragma once
// What the drills measure of the running process: CPU time, resident memory, the spacing of the
// commands on the line, and the drill's length, which `make test` keeps short and `make soak`
// stretches.

#include <cstdint>
#include <string>
#include <vector>

#include "support/ctlsim_process.h"
#include "support/line_writes.h"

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

// The line as a drill sees it: the station's writes, noted as each went onto the line, against
// ctlsim's log of the same commands, stamped when the simulator read them.
struct LineFigures {
    size_t commands = 0;
    double closestMs = 0;       // between any two writes of the station
    double closestPollsMs = 0;  // between two polls that follow each other
    // The log's last `commands` lines hold the same commands in the same order; the figures
    // below are taken over them.
    bool sameCommands = false;
    double closestAtSimulatorMs = 0;
    // How much later than at its quickest the simulator stamped a command: its own wake-up
    // delay, which shortens the gaps in its log without touching the line.
    double simulatorLagMs = 0;
};
LineFigures MeasureLine(const std::vector<LineWrite>& writes, const std::vector<LogLine>& log);
// One line of text with the figures, for the drill's output.
std::string Describe(const LineFigures& line);
