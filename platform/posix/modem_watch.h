#pragma once
// Inside the platform layer: waits, on a thread of its own, for the modem input lines of a real
// terminal device to change (CTS, DSR, carrier, ring) and reports each change as comm events.
// The kernel's wait for such a change blocks in the driver; it is the one thing about a device
// that cannot be watched with poll(), so a device whose events include the modem lines has this
// one extra thread, blocked until a line changes.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/posix/tty_driver.h"
#include "platform/win_types.h"

class ModemWatcher {
  public:
    using Report = std::function<void(DWORD events)>;
    // Starts watching; `report` runs on the watcher's thread with EV_CTS, EV_DSR, EV_RLSD and
    // EV_RING bits.
    ModemWatcher(TtyDriver& driver, Report report);
    // Ends the wait and the thread.
    ~ModemWatcher();
    ModemWatcher(const ModemWatcher&) = delete;
    ModemWatcher& operator=(const ModemWatcher&) = delete;

  private:
    void Run();
    DWORD Changes();

    TtyDriver& driver_;
    Report report_;
    bool useCounters_;
    TtyCounters counters_{};
    int lines_ = 0;
    std::mutex mu_;
    std::condition_variable ended_;
    bool finished_ = false;
    std::thread thread_;
};

// The comm events for modem lines whose counters or levels differ between two looks. A ring is
// reported once per ring (its counter, or the line coming on).
DWORD ModemEventsFromCounters(const TtyCounters& before, const TtyCounters& now);
DWORD ModemEventsFromLines(int before, int now);
