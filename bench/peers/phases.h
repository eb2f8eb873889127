#pragma once
// The measurements, one function each. Every one starts a fresh adapter process for `library`
// on the driver's pseudo-terminal (the hang-up makes its own, since it closes the master),
// plays the controller, and returns the run's figures; empty when the adapter could not open.

#include <string>

#include "figures.h"
#include "support/pty_pair.h"

namespace peers {

struct LatencyPlan {
    std::size_t packetSize = 60;
    int spacingMs = 10;  // 0: back to back, the next packet once the last one was cut
    int warmup = 500;
    int count = 10000;
};

// Column names: "<prefix> p50" ... "<prefix> max" in microseconds, "<prefix> lost".
Figures MeasureLatency(const std::string& library, PtyPair& pty, const LatencyPlan& plan,
                       const std::string& prefix);
// "tput pkt/s", "tput MB/s", "tput lost": 60-byte packets as fast as the line takes them.
Figures MeasureThroughput(const std::string& library, PtyPair& pty, double seconds);
// "paced pkt/s", "paced lost", "paced CPU %": 60-byte packets at the line's own rate.
Figures MeasurePaced(const std::string& library, PtyPair& pty, double seconds, double rate);
// "<prefix> CPU ms", "<prefix> vol cs", "<prefix> replies": over `seconds`, the adapter idle
// or polling every 100 ms with the driver answering each command with a report.
Figures MeasureCpu(const std::string& library, PtyPair& pty, double seconds, bool poll,
                   const std::string& prefix);
// "hang-up ms" (NaN when never reported), "after hang-up CPU ms" over the following second.
Figures MeasureHangup(const std::string& library);

}  // namespace peers
