#pragma once
// A controller port over a pseudo-terminal device, opened with open() and written with write(),
// that notes the tick count of every write.

#include <cstdint>
#include <string>
#include <vector>

#include "controller/controller_port.h"

class PtyPort : public TControllerPort {
  public:
    ~PtyPort() override;
    void SetPort(const std::string& name) override { name_ = name; }
    void OpenPort() override;
    bool Connected() const override { return fd_ >= 0; }
    void WriteText(const std::string& text) override;

    int fd() const { return fd_; }
    // Tick count (TickCount) at the start of each write.
    std::vector<std::uint32_t> writeTicks;

  private:
    std::string name_;
    int fd_ = -1;
};

// Bytes that arrive on `fd` until `stop` is among them or `ms` pass.
std::string ReadUntil(int fd, char stop, int ms);
