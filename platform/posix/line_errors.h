#pragma once
// Inside the platform layer: tells the line errors of a terminal device apart by its driver's
// counters. The terminal marks a byte received with a parity or framing error, and a break, the
// same way (0xFF 0x00 c); only the counter that moved says which it was. The counters run from
// the device's registration, across every open, so what counts is their change since our own
// first look, taken at open. Overruns are not marked in the data at all: they show only in the
// counters.

#include "platform/posix/tty_driver.h"
#include "platform/win_types.h"

class LineErrorCounts {
  public:
    // Forgets what was counted so far: at open, and when received input is discarded.
    void Baseline(const TtyCounters& now);
    // Takes in the counters read now; returns CE_OVERRUN when the UART overran and CE_RXOVER
    // when the driver's buffer did since the last look.
    DWORD Update(const TtyCounters& now);
    // The error bits for one marked byte `c`, from the counts taken in so far; without counts
    // (a driver that keeps none) a marked NUL is a break and anything else a framing error.
    DWORD ClassifyMark(BYTE c);

  private:
    TtyCounters last_{};
    // Errors counted that no marked byte has claimed yet.
    std::uint32_t frame_ = 0, parity_ = 0, brk_ = 0;
};
