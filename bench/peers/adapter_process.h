#pragma once
// The driver's handle on one adapter process: starts it on a device with its own shared record
// and pipes, reads its tokens with deadlines, asks for usage readings, and ends it.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "shared_record.h"

namespace peers {

class AdapterProcess {
  public:
    // `library` is one of ours, ours-direct, qserialport, asio, floor, libserialport; `poll`
    // selects the adapter's polling mode.
    AdapterProcess(const std::string& library, const std::string& device, bool poll);
    ~AdapterProcess();
    AdapterProcess(const AdapterProcess&) = delete;
    AdapterProcess& operator=(const AdapterProcess&) = delete;

    // True once the adapter has opened the device and its loop runs.
    bool Ready() const { return ready_; }
    SharedRecord& Shared() { return *shared_; }

    // Reads tokens until `wanted` says yes; false when the deadline passed or the pipe closed.
    bool WaitToken(const std::function<bool(std::uint32_t)>& wanted, int timeoutMs);
    // A usage reading into the record's slot (0 or 1), returned.
    Usage ReadUsage(int slot);

    // Adapters started from now on run all their threads on this one CPU (-1: wherever the
    // kernel puts them). A diagnosis, not a default: it shows what thread hops cost.
    static void PinTo(int cpu) { pinnedCpu_ = cpu; }

  private:
    void Start(const std::string& library, const std::string& device, bool poll);

    static inline int pinnedCpu_ = -1;
    pid_t pid_ = -1;
    SharedRecord* shared_ = nullptr;
    int sharedFd_ = -1;
    int controlFd_ = -1;  // driver's end
    int answerFd_ = -1;   // driver's end
    bool ready_ = false;
    bool lastFailed_ = false;
};

// Where libserialport finds a device's sysfs entry, made up inside a private mount namespace
// for a pseudo-terminal, which has none. Runs in the forked child before it executes the
// adapter; false (with errno) when the namespace cannot be made (not root).
bool ArrangeSysfsEntry(const std::string& device);

}  // namespace peers
