#pragma once
// The four port operations the station uses to talk to the controller. The serial port object
// is adapted to it in the station; tests put a recorder or a pseudo-terminal behind it.

#include <string>

class TControllerPort {
  public:
    virtual ~TControllerPort() = default;

    // The device name the next OpenPort opens (for instance "COM1" or a device path).
    virtual void SetPort(const std::string& name) = 0;
    virtual void OpenPort() = 0;
    virtual bool Connected() const = 0;
    // Writes the bytes of one command and returns when the write has finished; on a port that
    // is not open it fails with the port's error.
    virtual void WriteText(const std::string& text) = 0;
};
