#include "platform/posix/modem_watch.h"

#include <chrono>

#include "platform/comm.h"

DWORD ModemEventsFromCounters(const TtyCounters& before, const TtyCounters& now) {
    DWORD events = 0;
    if (now.cts != before.cts) events |= EV_CTS;
    if (now.dsr != before.dsr) events |= EV_DSR;
    if (now.dcd != before.dcd) events |= EV_RLSD;
    if (now.rng != before.rng) events |= EV_RING;
    return events;
}

DWORD ModemEventsFromLines(int before, int now) {
    const int changed = before ^ now;
    DWORD events = 0;
    if (changed & kTtyCts) events |= EV_CTS;
    if (changed & kTtyDsr) events |= EV_DSR;
    if (changed & kTtyCar) events |= EV_RLSD;
    if (changed & now & kTtyRng) events |= EV_RING;
    return events;
}

ModemWatcher::ModemWatcher(TtyDriver& driver, Report report)
    : driver_(driver), report_(std::move(report)) {
    // The first look is taken before the thread starts, so a change right after is not missed.
    useCounters_ = driver_.Counters(&counters_);
    if (!useCounters_) driver_.ModemLines(&lines_);
    thread_ = std::thread([this] { Run(); });
}

ModemWatcher::~ModemWatcher() {
    // A cancel can land just before the thread enters the driver's wait and be lost there, so
    // it is repeated until the thread has gone.
    std::unique_lock lock(mu_);
    while (!finished_) {
        lock.unlock();
        driver_.CancelModemWait();
        lock.lock();
        ended_.wait_for(lock, std::chrono::milliseconds(20), [this] { return finished_; });
    }
    lock.unlock();
    thread_.join();
}

DWORD ModemWatcher::Changes() {
    if (useCounters_) {
        TtyCounters now{};
        if (!driver_.Counters(&now)) return 0;
        DWORD events = ModemEventsFromCounters(counters_, now);
        counters_ = now;
        return events;
    }
    int now = 0;
    if (driver_.ModemLines(&now)) return 0;
    DWORD events = ModemEventsFromLines(lines_, now);
    lines_ = now;
    return events;
}

void ModemWatcher::Run() {
    while (driver_.WaitModemChange(kTtyCts | kTtyDsr | kTtyCar | kTtyRng) == 0)
        if (DWORD events = Changes()) report_(events);
    std::lock_guard lock(mu_);
    finished_ = true;
    ended_.notify_all();
}
