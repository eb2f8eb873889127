#pragma once
// A port that records what the station writes and the pauses between, in one stream.

#include <stdexcept>
#include <string>
#include <vector>

#include "controller/controller_port.h"

class RecordingPort : public TControllerPort {
  public:
    bool open = true;
    std::string name;
    // "W:<text>" per write, "P:<ms>" per pause when the recorder's pause is used.
    std::vector<std::string> events;

    void SetPort(const std::string& n) override { name = n; }
    void OpenPort() override { open = true; }
    bool Connected() const override { return open; }
    void WriteText(const std::string& text) override {
        if (!open) throw std::runtime_error("Port Not Open");
        events.push_back("W:" + text);
    }
    void Pause(std::uint32_t ms) { events.push_back("P:" + std::to_string(ms)); }
};
