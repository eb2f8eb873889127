#pragma once
// The station's writes as they went onto the line: a link on its port notes each command when
// its write has finished, on the steady clock. Unlike ctlsim's log, these times do not depend on
// how late the simulator wakes up to read, which on a loaded machine can be tens of
// milliseconds.

#include <functional>
#include <string>
#include <vector>

#include "serial/com_link.h"

class TCustomComPort;

struct LineWrite {
    double ms;  // steady clock, milliseconds
    std::string text;
};

class LineWrites {
  public:
    explicit LineWrites(TCustomComPort& port);
    ~LineWrites();
    LineWrites(const LineWrites&) = delete;
    LineWrites& operator=(const LineWrites&) = delete;

    const std::vector<LineWrite>& All() const { return writes_; }
    // Runs right after each write is noted, inside the station's own call, as a machine that
    // stalls the station at that moment would.
    std::function<void(const LineWrite&)> onWrite;

  private:
    TCustomComPort& port_;
    TComLink link_;
    std::vector<LineWrite> writes_;
};

// The smallest time between two writes that follow each other; between two polls only when
// `pollsOnly`. Infinity when there is no such pair.
double ClosestGapMs(const std::vector<LineWrite>& writes, bool pollsOnly = false);
