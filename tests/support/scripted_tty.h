#pragma once
// A terminal driver that behaves as a chosen piece of hardware, for tests of what a real device
// does and a pseudo-terminal cannot: an adapter that rounds the speed, error counters that ran
// before our open, error marks in the input, modem lines that change, output that leaves the
// UART only when the test says so. The test registers it under a port name and drives it
// through the shared state; each open of the name gets a fresh driver on that state.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/posix/tty_driver.h"

struct ScriptedTtyState {
    std::mutex mu;
    std::condition_variable changed;
    TtyLine line;
    // The speed the driver takes when asked for one; the asked speed itself by default.
    std::function<DWORD(DWORD)> roundSpeed;
    bool keepsCounters = true;
    TtyCounters counters;
    int modem = 0;          // kTty* input lines
    int generation = 0;     // counts modem changes, for the driver's wait
    std::string sent;       // everything written
    DWORD queued = 0;       // written bytes the UART still holds
    DWORD discarded = 0;    // queued bytes a flush of the output threw away
    int feedFd = -1;        // the test's end of the received-bytes stream
    int modemWaiters = 0;   // drivers blocked in a modem wait
    int waitingSince = -1;  // the generation the last wait began at
    int writeErrno = 0;     // writes fail with this errno while it is not 0

    ~ScriptedTtyState();

    // What the line delivers, as the terminal hands it over (0xFF 0x00 c marks an error).
    void Receive(std::string_view raw);
    // Sets the modem input lines; each line that changes counts in its counter.
    void SetModem(int lines);
    // Waits until a driver is blocked waiting for a modem change, having begun after the last
    // one (the kernel's wait, like this one, only sees changes made after it began); false
    // after two seconds.
    bool ModemWaitStarted();
    // The UART sends what it holds.
    void Transmit();
    std::string Sent();
};

// Registers the driver under `name`; the state stays the test's.
std::shared_ptr<ScriptedTtyState> RegisterScriptedTty(const std::string& name);
