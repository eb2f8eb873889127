#pragma once
// The serial port as the controller protocol sees it: the four operations the station uses.
//
// Commands carry no terminator, so the controller tells them apart only by the silence between
// them. Sequences leave 100 ms after each command; the status poll and a positioning command
// chosen right after a poll could still come too close. So every command waits until the line
// has been quiet for kCommandGap, and the poll skips a tick that would come too close. The
// silence runs from the end of one write to the start of the next and is measured on the steady
// clock, finer than the millisecond tick, so no rounding can shorten it.

#include <chrono>
#include <optional>

#include "controller/controller_port.h"
#include "serial/com_port.h"

class TComPortController : public TControllerPort {
  public:
    static constexpr std::chrono::milliseconds kCommandGap{50};  // silence between two commands

    explicit TComPortController(TCustomComPort& port) : port_(port) {}

    void SetPort(const std::string& name) override { port_.SetPort(name); }
    void OpenPort() override { port_.OpenPort(); }
    bool Connected() const override { return port_.Connected(); }
    // Waits (serving events) until the line has been quiet long enough, then writes.
    void WriteText(const std::string& text) override;
    // Writes only when the line has been quiet long enough; false when it skipped the write.
    bool WriteTextIfQuiet(const std::string& text);

  private:
    using Clock = std::chrono::steady_clock;
    // How much longer the line has to stay quiet; zero or less once a command may go.
    Clock::duration QuietLeft() const;
    void Written();

    TCustomComPort& port_;
    std::optional<Clock::time_point> lastWrite_;
};
