#pragma once
// The command line of ctlsim.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class LineFault { kNone, kSilent, kGarbage, kMalformed, kDrop };

struct SimOptions {
    std::string device;  // an existing terminal device to play on; a new pseudo-terminal if empty
    std::string link;    // symbolic link to the device, made when not empty
    std::string log;     // command log file, written when not empty
    std::string id = "CTLSIM-1";
    std::uint64_t homingMs = 1500;
    LineFault fault = LineFault::kNone;
};

// Reads "--name value" and "--name=value" forms. Returns nothing and sets `error` when the
// line is wrong.
std::optional<SimOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;
