/*
 * Turns the component's error codes into fixed English messages and builds EComPort exceptions
 * from them. The message table is indexed by the code itself, and entry 0 answers any code past
 * the end. The two constructors differ only in whether an OS error number is appended. DeviceGone
 * sorts OS errors without using the table.
 */
#include "serial/com_error.h"

#include <array>

#include "platform/win_types.h"

namespace {

// Filled once when the module starts, released when it ends.
const std::array<std::string, kComErrorCount + 1> kMessages = {
    "",
    "Unable to open com port",
    "WriteFile function failed",
    "ReadFile function failed",
    "Invalid Async parameter",
    "PurgeComm function failed",
    "Unable to get async status",
    "SetCommState function failed",
    "SetCommTimeouts failed",
    "SetupComm function failed",
    "ClearCommError function failed",
    "GetCommModemStatus function failed",
    "EscapeCommFunction function failed",
    "TransmitCommChar function failed",
    "Cannot set property while connected",
    "EnumPorts function failed",
    "Failed to store settings",
    "Failed to load settings",
    "Link (un)registration failed",
    "Cannot change led state if ComPort is selected",
    "Cannot wait for event if event thread is created",
    "WaitForEvent method failed",
    "A component is linked to OnRxBuf event",
    "Registry error",
    "Port Not Open"};

}  // namespace

bool DeviceGone(std::int32_t osError) {
    return osError == ERROR_GEN_FAILURE || osError == ERROR_BAD_COMMAND ||
           osError == ERROR_DEVICE_NOT_CONNECTED || osError == ERROR_DEVICE_REMOVED;
}

const std::string& ComErrorMessage(PortErrorCode code) {
    // Codes run from 1 to kComErrorCount, so the value is the index: PortNotOpen, 24, reads the
    // last of the 25 entries, and a value above 24 falls back to entry 0.
    const auto position = static_cast<std::size_t>(code);
    return position <= kComErrorCount ? kMessages[position] : kMessages[0];
}

EComPort::EComPort(PortErrorCode code, std::int32_t osCode)
    : std::runtime_error(ComErrorMessage(code) + " (Error: " + std::to_string(osCode) + ")"),
      osError_(osCode),
      portError_(static_cast<std::int32_t>(code)) {}

EComPort::EComPort(PortErrorCode code)
    : std::runtime_error(ComErrorMessage(code)),
      osError_(-1),
      portError_(static_cast<std::int32_t>(code)) {}
