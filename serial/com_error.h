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

// Error codes are the enumerator's ordinal plus one.
inline constexpr int kComErrorCount = 24;

// The fixed English message of an error code (1..24); empty for any other code.
const std::string& ComErrorMessage(int code);

class EComPort : public std::runtime_error {
  public:
    // The table message followed by " (Error: <osCode>)".
    EComPort(int code, std::int32_t osCode);
    // The table message alone; OsError is -1.
    explicit EComPort(int code);

    std::int32_t OsError() const { return osError_; }
    std::int32_t PortError() const { return portError_; }

  private:
    std::int32_t osError_;
    std::int32_t portError_;
};
