// The Windows-shaped communication calls: find the device behind the handle and let it work.

#include "platform/comm.h"
#include "platform/comm_device.h"
#include "platform/device_names.h"
#include "platform/last_error.h"
#include "platform/named_devices.h"
#include "platform/sync_objects.h"

// Opens a device by its bare name; CreateFileA falls back to it when no named device is registered
// under that name.
HANDLE OpenRealDevice(std::string_view name);

// An empty result has already set ERROR_INVALID_HANDLE, so a caller only needs to return 0.
std::shared_ptr<CommDevice> CommDeviceOf(HANDLE handle) {
    auto device = LookupAs<CommDevice>(handle);
    if (!device) SetLastError(ERROR_INVALID_HANDLE);
    return device;
}

// Access, sharing, disposition and flags are ignored. After the "\\.\" prefix is stripped, a
// device registered under the name is opened in place of the real device of the same name.
HANDLE CreateFileA(const char* name, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string_view bare = StripDevicePrefix(name);
    if (auto opener = FindNamedDevice(bare)) return opener();
    return OpenRealDevice(bare);
}

// Declares `device` in the caller's scope. The call returns 0 on a handle that is no communication
// device, or when a test has chosen failure for this CommCall.
#define WITH_DEVICE(call)               \
    auto device = CommDeviceOf(handle); \
    if (!device) return 0;              \
    if (device->Injected(CommCall::call)) return 0

BOOL SetupComm(HANDLE handle, DWORD inQueue, DWORD outQueue) {
    WITH_DEVICE(SetupComm);
    return device->Setup(inQueue, outQueue);
}

BOOL SetCommState(HANDLE handle, const DCB* dcb) {
    WITH_DEVICE(SetCommState);
    if (!dcb) return FailWith(ERROR_INVALID_PARAMETER);
    return device->SetState(*dcb);
}

BOOL GetCommState(HANDLE handle, DCB* dcb) {
    auto device = CommDeviceOf(handle);
    return device && dcb ? device->GetState(dcb) : 0;
}

BOOL SetCommTimeouts(HANDLE handle, const COMMTIMEOUTS* timeouts) {
    WITH_DEVICE(SetCommTimeouts);
    if (!timeouts) return FailWith(ERROR_INVALID_PARAMETER);
    return device->SetTimeouts(*timeouts);
}

BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts) {
    auto device = CommDeviceOf(handle);
    return device && timeouts ? device->GetTimeouts(timeouts) : 0;
}

BOOL ClearCommError(HANDLE handle, DWORD* errors, COMSTAT* status) {
    WITH_DEVICE(ClearCommError);
    return device->ClearError(errors, status);
}

BOOL GetCommModemStatus(HANDLE handle, DWORD* status) {
    WITH_DEVICE(GetCommModemStatus);
    if (!status) return FailWith(ERROR_INVALID_PARAMETER);
    return device->ModemStatus(status);
}

BOOL PurgeComm(HANDLE handle, DWORD flags) {
    WITH_DEVICE(PurgeComm);
    return device->Purge(flags);
}

BOOL SetCommMask(HANDLE handle, DWORD mask) {
    WITH_DEVICE(SetCommMask);
    return device->SetMask(mask);
}

BOOL WaitCommEvent(HANDLE handle, DWORD* mask, OVERLAPPED* overlapped) {
    WITH_DEVICE(WaitCommEvent);
    if (!mask) return FailWith(ERROR_INVALID_PARAMETER);
    return device->WaitEvent(mask, overlapped);
}

// The count is zeroed before the handle is checked, so a call that fails at once still reports no
// bytes.
BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* transferred,
              OVERLAPPED* overlapped) {
    if (transferred) *transferred = 0;
    WITH_DEVICE(ReadFile);
    return device->Read(buffer, count, transferred, overlapped);
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* transferred,
               OVERLAPPED* overlapped) {
    if (transferred) *transferred = 0;
    WITH_DEVICE(WriteFile);
    return device->Write(buffer, count, transferred, overlapped);
}

// Device::Drain bounds the wait and fails with ERROR_SEM_TIMEOUT past its limit.
BOOL FlushFileBuffers(HANDLE handle) {
    auto device = CommDeviceOf(handle);
    return device ? device->Drain() : 0;
}

BOOL GetOverlappedResult(HANDLE handle, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) {
    // The result lives in the record and its event, as on Windows: the device is consulted only
    // for a failure a test chose.
    if (auto device = LookupAs<CommDevice>(handle);
        device && device->Injected(CommCall::GetOverlappedResult))
        return 0;
    // From here the device plays no part: everything comes from the record and its event.
    if (!overlapped) return FailWith(ERROR_INVALID_PARAMETER);
    auto event = LookupAs<EventObject>(overlapped->hEvent);
    if (!event) return FailWith(ERROR_INVALID_HANDLE);
    if (wait) {
        // A wait that does not end with the event signalled returns 0 with the error the wait
        // left.
        if (WaitForSingleObject(overlapped->hEvent, INFINITE) != WAIT_OBJECT_0) return 0;
    } else if (!event->IsSignalled()) {
        return FailWith(ERROR_IO_INCOMPLETE);
    }
    // A nonzero Internal is the call's error code, such as ERROR_OPERATION_ABORTED when the port
    // closed under a comm-event wait. It becomes the last error.
    if (overlapped->Internal != 0) return FailWith(static_cast<DWORD>(overlapped->Internal));
    // InternalHigh holds the byte count the read or write stored on completion; a comm-event wait
    // stores 0.
    if (transferred) *transferred = static_cast<DWORD>(overlapped->InternalHigh);
    return 1;
}
