// The two steps of the communications interface that Windows has no single call for, on the
// system's own calls.

#include "platform/comm.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The flag word sits right after BaudRate, where the DCB keeps its bit fields.
constexpr std::size_t kFlagsOffset = offsetof(DCB, BaudRate) + sizeof(DWORD);

// An event for the calling thread's own overlapped reads, made once.
HANDLE ThreadReadEvent() {
    struct Event {
        HANDLE handle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ~Event() {
            if (handle) CloseHandle(handle);
        }
    };
    thread_local Event event;
    return event.handle;
}

// How long the line needs for `bytes` at `baud`, 10 bits a byte.
std::chrono::milliseconds LineTime(DWORD bytes, DWORD baud) {
    if (baud == 0) baud = 9600;
    return std::chrono::milliseconds(std::uint64_t(bytes) * 10 * 1000 / baud + 1);
}

}  // namespace

DWORD DcbFlags(const DCB& dcb) {
    DWORD flags;
    std::memcpy(&flags, reinterpret_cast<const char*>(&dcb) + kFlagsOffset, sizeof flags);
    return flags;
}

void SetDcbFlags(DCB& dcb, DWORD flags) {
    std::memcpy(reinterpret_cast<char*>(&dcb) + kFlagsOffset, &flags, sizeof flags);
}

BOOL TakeReceivedBytes(HANDLE device, RxBlock& bytes) {
    bytes.clear();
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(device, &errors, &status)) return FALSE;
    if (status.cbInQue == 0) return TRUE;
    bytes.resize(status.cbInQue);
    // A read of no more than the queue holds completes at once, whatever the timeouts say.
    OVERLAPPED overlapped{};
    overlapped.hEvent = ThreadReadEvent();
    DWORD read = 0;
    if (!ReadFile(device, bytes.data(), status.cbInQue, nullptr, &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
        bytes.clear();
        return FALSE;
    }
    if (!GetOverlappedResult(device, &overlapped, &read, TRUE)) {
        bytes.clear();
        return FALSE;
    }
    bytes.resize(read);
    return TRUE;
}

BOOL DrainOutput(HANDLE device) {
    COMMTIMEOUTS timeouts{};
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    DWORD errors = 0;
    COMSTAT status{};
    if (!GetCommTimeouts(device, &timeouts) || !GetCommState(device, &dcb) ||
        !ClearCommError(device, &errors, &status))
        return FALSE;
    const DWORD pending = status.cbOutQue;
    const auto bound = timeouts.WriteTotalTimeoutMultiplier || timeouts.WriteTotalTimeoutConstant
                           ? std::chrono::milliseconds(
                                 std::uint64_t(timeouts.WriteTotalTimeoutMultiplier) * pending +
                                 timeouts.WriteTotalTimeoutConstant)
                           : LineTime(pending, dcb.BaudRate) + std::chrono::seconds(1);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // Windows tells nobody when the last byte has gone: look again after about the time the
    // rest needs on the line.
    while (status.cbOutQue > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            SetLastError(ERROR_SEM_TIMEOUT);
            return FALSE;
        }
        std::this_thread::sleep_for(std::clamp<std::chrono::milliseconds>(
            LineTime(status.cbOutQue, dcb.BaudRate), std::chrono::milliseconds(1),
            std::chrono::milliseconds(20)));
        if (!ClearCommError(device, &errors, &status)) return FALSE;
    }
    return TRUE;
}
