#pragma once
// The serial port as the controller protocol sees it: the four operations the station uses.
//
// Commands carry no terminator, so the controller tells them apart only by the silence between
// them. Sequences leave 100 ms after each command; the status poll and a positioning command
// chosen right after a poll could still come too close. So every command waits until the line
// has been quiet for kCommandGap, and the poll skips a tick that would come too close.

#include <cstdint>

#include "controller/controller_port.h"
#include "serial/com_port.h"

class TComPortController : public TControllerPort {
  public:
    static constexpr std::uint32_t kCommandGap = 50;  // ms of silence between two commands

    explicit TComPortController(TCustomComPort& port) : port_(port) {}

    void SetPort(const std::string& name) override { port_.SetPort(name); }
    void OpenPort() override { port_.OpenPort(); }
    bool Connected() const override { return port_.Connected(); }
    // Waits (serving events) until the line has been quiet long enough, then writes.
    void WriteText(const std::string& text) override;
    // Writes only when the line has been quiet long enough; false when it skipped the write.
    bool WriteTextIfQuiet(const std::string& text);

  private:
    std::uint32_t SinceLastWrite() const;
    void Written();

    TCustomComPort& port_;
    bool wrote_ = false;
    std::uint32_t lastWrite_ = 0;
};
