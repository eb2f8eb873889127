#pragma once
// talvo's command line: `talvo [--database LOCATION] [--fullscreen]`, `--help`, `--version`. Qt's own options
// (-platform and the like, with one dash) pass through to the application object.

#include <string>
#include <vector>

struct TStationOptions {
    // Where the settings database lies (store/database_location.h); empty for MV.GDB in the
    // current directory through the embedded engine.
    std::string Database;
    // The operator window full screen, whatever this station's setting says.
    bool FullScreen = false;
};

extern const char* const kTalvoUsage;

// Takes talvo's own options out of `args` (the program name first, which stays), leaving the
// rest for Qt. The environment variable TALVO_DATABASE gives the location when --database does
// not. Throws std::invalid_argument with a one-line reason when the line is wrong.
TStationOptions TakeStationOptions(std::vector<std::string>& args);
