// The Windows-shaped communication calls: find the device behind the handle and let it work.

#include "platform/comm.h"
#include "platform/last_error.h"
#include "platform/posix/comm_device.h"
#include "platform/posix/device_names.h"
#include "platform/posix/named_devices.h"
#include "platform/sync_objects.h"

HANDLE OpenRealDevice(std::string_view name);

// Returns null when the handle does not give a CommDevice, and leaves ERROR_INVALID_HANDLE as the
// last error.
std::shared_ptr<CommDevice> CommDeviceOf(HANDLE handle) {
    auto device = LookupAs<CommDevice>(handle);
    if (!device) SetLastError(ERROR_INVALID_HANDLE);
    return device;
}

// Access, sharing, creation and flag arguments are ignored. The device prefix is stripped first,
// and a named device is tried before a real one.
HANDLE CreateFileA(const char* name, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string_view bare = StripDevicePrefix(name);
    if (auto opener = FindNamedDevice(bare)) return opener();
    return OpenRealDevice(bare);
}

namespace {
// Runs one call on the device behind the handle; fails with ERROR_INVALID_HANDLE without one.
template <typename Call>
BOOL OnDevice(HANDLE handle, Call call) {
    // The shared_ptr holds the device for the whole call, so an unregistration running at the same
    // time cannot free it mid-call.
    auto device = CommDeviceOf(handle);
    return device ? call(*device) : 0;
}
}  // namespace

BOOL SetupComm(HANDLE handle, DWORD inQueue, DWORD outQueue) {
    return OnDevice(handle, [&](CommDevice& d) { return d.Setup(inQueue, outQueue); });
}

BOOL SetCommState(HANDLE handle, const DCB* dcb) {
    // Null pointers are checked before the handle, so a null DCB gives ERROR_INVALID_PARAMETER
    // even when the handle is bad.
    if (!dcb) return FailWith(ERROR_INVALID_PARAMETER);
    return OnDevice(handle, [&](CommDevice& d) { return d.SetState(*dcb); });
}

BOOL GetCommState(HANDLE handle, DCB* dcb) {
    if (!dcb) return FailWith(ERROR_INVALID_PARAMETER);
    return OnDevice(handle, [&](CommDevice& d) { return d.GetState(dcb); });
}

BOOL SetCommTimeouts(HANDLE handle, const COMMTIMEOUTS* timeouts) {
    if (!timeouts) return FailWith(ERROR_INVALID_PARAMETER);
    return OnDevice(handle, [&](CommDevice& d) { return d.SetTimeouts(*timeouts); });
}

BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts) {
    if (!timeouts) return FailWith(ERROR_INVALID_PARAMETER);
    return OnDevice(handle, [&](CommDevice& d) { return d.GetTimeouts(timeouts); });
}

BOOL ClearCommError(HANDLE handle, DWORD* errors, COMSTAT* status) {
    // Either pointer may be null; ClearError fills only the ones it is given.
    return OnDevice(handle, [&](CommDevice& d) { return d.ClearError(errors, status); });
}

BOOL GetCommModemStatus(HANDLE handle, DWORD* status) {
    if (!status) return FailWith(ERROR_INVALID_PARAMETER);
    return OnDevice(handle, [&](CommDevice& d) { return d.ModemStatus(status); });
}

BOOL PurgeComm(HANDLE handle, DWORD flags) {
    return OnDevice(handle, [&](CommDevice& d) { return d.Purge(flags); });
}

BOOL SetCommMask(HANDLE handle, DWORD mask) {
    return OnDevice(handle, [&](CommDevice& d) { return d.SetMask(mask); });
}

BOOL GetCommMask(HANDLE handle, DWORD* mask) {
    return OnDevice(handle, [&](CommDevice& d) { return d.GetMask(mask); });
}

BOOL WaitCommEvent(HANDLE handle, DWORD* mask, OVERLAPPED* overlapped) {
    // Only the mask is checked here; WaitEvent itself refuses an OVERLAPPED without an event.
    if (!mask) return FailWith(ERROR_INVALID_PARAMETER);
    return OnDevice(handle, [&](CommDevice& d) { return d.WaitEvent(mask, overlapped); });
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* transferred,
              OVERLAPPED* overlapped) {
    // The count is zeroed before the handle is looked up, so any failure, a bad handle among them,
    // reports 0 bytes.
    if (transferred) *transferred = 0;
    return OnDevice(handle,
                    [&](CommDevice& d) { return d.Read(buffer, count, transferred, overlapped); });
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* transferred,
               OVERLAPPED* overlapped) {
    if (transferred) *transferred = 0;
    return OnDevice(handle,
                    [&](CommDevice& d) { return d.Write(buffer, count, transferred, overlapped); });
}

BOOL TakeReceivedBytes(HANDLE handle, RxBlock& bytes) {
    // The block is cleared first, so a failed call leaves it empty.
    bytes.clear();
    return OnDevice(handle, [&](CommDevice& d) { return d.TakeReceived(bytes); });
}

DWORD DcbFlags(const DCB& dcb) {
    return dcb.Flags;
}

void SetDcbFlags(DCB& dcb, DWORD flags) {
    dcb.Flags = flags;
}

BOOL DrainOutput(HANDLE handle) {
    return OnDevice(handle, [](CommDevice& d) { return d.Drain(); });
}

// The result lives in the record and its event, as on Windows; the device is not asked.
BOOL GetOverlappedResult(HANDLE, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) {
    if (!overlapped) return FailWith(ERROR_INVALID_PARAMETER);
    // The record's event has to be a registered EventObject.
    auto event = LookupAs<EventObject>(overlapped->hEvent);
    if (!event) return FailWith(ERROR_INVALID_HANDLE);
    if (wait) {
        if (WaitForSingleObject(overlapped->hEvent, INFINITE) != WAIT_OBJECT_0) return 0;
    } else if (!event->IsSignalled()) {
        // When the caller does not wait and the event is not set, the operation is still running;
        // the caller is expected to ask again.
        return FailWith(ERROR_IO_INCOMPLETE);
    }
    // Internal holds the error the completion stored, for example ERROR_OPERATION_ABORTED for a
    // wait ended by closing the port; it becomes the last error.
    if (overlapped->Internal != 0) return FailWith(static_cast<DWORD>(overlapped->Internal));
    // InternalHigh holds the byte count; for a completed WaitCommEvent it is 0.
    if (transferred) *transferred = static_cast<DWORD>(overlapped->InternalHigh);
    return 1;
}
