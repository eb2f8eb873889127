#pragma once
// The command line of comterm:
//   [PORT] [--baud N] [--start S] [--stop S] [--ini FILE] [--section NAME] [--save-ini FILE]
//   --list

#include <cstdint>
#include <string>
#include <vector>

struct ComtermOptions {
    std::string port;            // empty when not given: the settings file names it
    std::int32_t baud = 115200;  // the motion controller's speed
    bool baudGiven = false;      // named on the command line, so it wins over the file
    std::string start = "<";
    std::string stop = ">";
    std::string ini{};                // port settings loaded from here before opening
    std::string section = "ComPort";  // the section of both settings files
    std::string saveIni{};            // port settings written here before opening
    bool list = false;                // list the serial devices instead of opening one
};

extern const char* const kComtermUsage;

// Throws std::invalid_argument with a one-line reason when the arguments do not fit.
ComtermOptions ParseComtermOptions(const std::vector<std::string>& args);
