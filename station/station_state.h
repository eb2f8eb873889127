#pragma once
// The operator window's run-time state. Never stored.

#include <cstdint>
#include <string>

struct StationState {
    // Last home_ok digit the controller reported; non-zero means homed.
    std::int32_t HomeOk = 0;
    // 1 from the homing button until the gate has sent the working parameter set.
    std::int32_t HomingRequested = 0;
    // getIn item of the last status report.
    std::int32_t InputWord = 0;
    // ID= item of the last status report (Windows-1251).
    std::string ControllerId;
};
