#pragma once
// The serial port as the controller protocol sees it: the four operations the station uses.

#include "controller/controller_port.h"
#include "serial/com_port.h"

class TComPortController : public TControllerPort {
public:
    explicit TComPortController(TCustomComPort& port) : port_(port) {}

    void SetPort(const std::string& name) override { port_.SetPort(name); }
    void OpenPort() override { port_.OpenPort(); }
    bool Connected() const override { return port_.Connected(); }
    void WriteText(const std::string& text) override { port_.WriteText(text); }

private:
    TCustomComPort& port_;
};
