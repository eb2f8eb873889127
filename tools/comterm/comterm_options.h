#pragma once
// The command line of comterm: PORT [--baud N] [--start S] [--stop S].

#include <cstdint>
#include <string>
#include <vector>

struct ComtermOptions {
    std::string port;
    std::int32_t baud = 115200;  // the motion controller's speed
    std::string start = "<";
    std::string stop = ">";
};

extern const char* const kComtermUsage;

// Throws std::invalid_argument with a one-line reason when the arguments do not fit.
ComtermOptions ParseComtermOptions(const std::vector<std::string>& args);
