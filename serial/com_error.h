#pragma once
// EComPort and the component's error table: every failure of the serial component is one of
// these 24 codes, optionally with the OS error that caused it.

#include <cstdint>
#include <stdexcept>
#include <string>

enum TComExceptions : std::uint8_t {
    CE_OpenFailed,
    CE_WriteFailed,
    CE_ReadFailed,
    CE_InvalidAsync,
    CE_PurgeFailed,
    CE_AsyncCheck,
    CE_SetStateFailed,
    CE_TimeoutsFailed,
    CE_SetupComFailed,
    CE_ClearComFailed,
    CE_ModemStatFailed,
    CE_EscapeComFailed,
    CE_TransmitFailed,
    CE_ConnChangeProp,
    CE_EnumPortsFailed,
    CE_StoreFailed,
    CE_LoadFailed,
    CE_RegFailed,
    CE_LedStateFailed,
    CE_ThreadCreated,
    CE_WaitFailed,
    CE_HasLink,
    CE_RegError,
    CEPortNotOpen
};

// The component's error codes: each is the position of its message in the error table. The
// enumerator of TComExceptions for a code is the one whose ordinal is the code less one.
enum class PortErrorCode : std::uint16_t {
    OpenFailed = 1,
    WriteFailed,
    ReadFailed,
    InvalidAsync,
    PurgeFailed,
    AsyncCheck,
    SetStateFailed,
    TimeoutsFailed,
    SetupComFailed,
    ClearComFailed,
    ModemStatFailed,
    EscapeComFailed,
    TransmitFailed,
    ConnChangeProp,
    EnumPortsFailed,
    StoreFailed,
    LoadFailed,
    RegFailed,
    LedStateFailed,
    ThreadCreated,
    WaitFailed,
    HasLink,
    RegError,
    PortNotOpen
};
inline constexpr int kComErrorCount = 24;

constexpr TComExceptions ExceptionOf(PortErrorCode code) {
    return static_cast<TComExceptions>(static_cast<int>(code) - 1);
}

// The OS error that a read or write on a closed port reports: negative, so that no OS code is
// attached to its message.
inline constexpr std::int64_t kPortNotOpenWinError = -24;

// The OS errors by which a device that has gone away (an adapter pulled, a line hung up) shows
// itself in a failed call.
bool DeviceGone(std::int32_t osError);

// The fixed English message of an error code; empty for a value outside the table.
const std::string& ComErrorMessage(PortErrorCode code);

class EComPort : public std::runtime_error {
  public:
    // The table message followed by " (Error: <osCode>)".
    EComPort(PortErrorCode code, std::int32_t osCode);
    // The table message alone; OsError is -1.
    explicit EComPort(PortErrorCode code);

    std::int32_t OsError() const { return osError_; }
    std::int32_t PortError() const { return portError_; }

  private:
    std::int32_t osError_;
    std::int32_t portError_;
};
