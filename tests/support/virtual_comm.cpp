/*
 * Provides a COM device that a test registers under a port name and drives by hand. The test feeds
 * bytes, line errors, events and modem lines, and chooses failures per call, per wait or per open;
 * the device keeps what was written and the last state and timeouts for the test to inspect. The
 * BOOL methods check for a chosen failure first and otherwise defer to CommDevice. The test-facing
 * methods take mu_; the device hooks ApplyState, DriveFlowLine, SendFlowChar, SendBytes and
 * ReadModem take no lock themselves.
 */
#include "support/virtual_comm.h"

#include <utility>

#include "platform/last_error.h"
#include "platform/posix/named_devices.h"
#include "platform/sync_objects.h"

std::shared_ptr<VirtualComDevice> VirtualComDevice::Register(const std::string& name) {
    auto device = std::make_shared<VirtualComDevice>();
    // The registry's lambda holds the device, so it lives while registered, and each open of the
    // name calls Open on that one device.
    RegisterNamedDevice(name, [device] { return device->Open(); });
    return device;
}

void VirtualComDevice::Unregister(const std::string& name) {
    UnregisterNamedDevice(name);
}

HANDLE VirtualComDevice::Open() {
    {
        std::lock_guard lock(mu_);
        // A chosen open failure comes before the busy check, so it wins even while the device is
        // open.
        if (openError_) {
            SetLastError(openError_);
            return INVALID_HANDLE_VALUE;
        }
        if (open_) {
            // A second open while one is still open is refused.
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        ResetState();  // failures chosen before the open stay in force
        // TakeWritten then shows only what this open sent.
        written_.clear();
        open_ = true;
    }
    return RegisterObject(shared_from_this());
}

bool VirtualComDevice::IsOpen() {
    std::lock_guard lock(mu_);
    return open_;
}

void VirtualComDevice::Feed(std::string_view bytes) {
    std::lock_guard lock(mu_);
    // All bytes arrive first, and readers are woken once at the end.
    for (char c : bytes) ArriveByte(static_cast<BYTE>(c));
    WakeReaders();
}

void VirtualComDevice::FeedWithError(char byte, DWORD errorBit) {
    std::lock_guard lock(mu_);
    // The error is recorded before its byte; the byte is flagged only when errorBit includes
    // CE_RXPARITY.
    ArriveError(errorBit);
    ArriveByte(static_cast<BYTE>(byte), (errorBit & CE_RXPARITY) != 0);
    WakeReaders();
}

void VirtualComDevice::RaiseLineError(DWORD errorBits) {
    std::lock_guard lock(mu_);
    // Unlike Feed, this wakes no readers.
    ArriveError(errorBits);
}

void VirtualComDevice::RaiseBreak() {
    RaiseLineError(CE_BREAK);
}

void VirtualComDevice::Ring() {
    std::lock_guard lock(mu_);
    // A ring event without any change to the modem lines.
    ArriveEvents(EV_RING);
}

void VirtualComDevice::SetModemLines(DWORD status) {
    std::lock_guard lock(mu_);
    DWORD changed = modem_ ^ status;
    modem_ = status;
    DWORD events = 0;
    if (changed & MS_CTS_ON) events |= EV_CTS;
    if (changed & MS_DSR_ON) events |= EV_DSR;
    if (changed & MS_RLSD_ON) events |= EV_RLSD;
    // Ring gives an event only as it rises: going from CTS to CTS plus ring raises EV_RING, but
    // going back raises nothing.
    if (changed & status & MS_RING_ON) events |= EV_RING;
    ArriveEvents(events);
}

void VirtualComDevice::Vanish() {
    std::lock_guard lock(mu_);
    MarkVanished();
}

std::string VirtualComDevice::TakeWritten() {
    std::lock_guard lock(mu_);
    // Returns the bytes and empties the record in one step.
    return std::exchange(written_, {});
}

void VirtualComDevice::SetPendingOutput(DWORD count) {
    std::lock_guard lock(mu_);
    pendingOutput_ = count;
}

bool VirtualComDevice::Injected(CommCall call) {
    std::lock_guard lock(mu_);
    DWORD code = injected_[static_cast<size_t>(call)];
    // A code of 0 means no failure; any other code stays in force until FailCall sets it back to
    // 0.
    if (code == 0) return false;
    SetLastError(code);
    return true;
}

void VirtualComDevice::FailCall(CommCall call, DWORD code) {
    std::lock_guard lock(mu_);
    injected_[static_cast<size_t>(call)] = code;
}

void VirtualComDevice::FailWaits(DWORD code, int count) {
    std::lock_guard lock(mu_);
    waitFailure_ = code;
    // With count 2, two waits fail and the third goes to the device; with count 0 the failure
    // never runs out.
    waitFailures_ = count;
}

// Counts every TakeReceived, including ones that fail by injection.
int VirtualComDevice::Takes() {
    std::lock_guard lock(mu_);
    return takes_;
}

void VirtualComDevice::FailOpen(DWORD code) {
    std::lock_guard lock(mu_);
    openError_ = code;
}

// A refused code of 0 turns the refusal off.
void VirtualComDevice::RefuseBaudRate(DWORD baud, DWORD code) {
    std::lock_guard lock(mu_);
    refusedBaud_ = baud;
    refusedCode_ = code;
}

DCB VirtualComDevice::LastState() {
    std::lock_guard lock(mu_);
    return dcb_;
}

COMMTIMEOUTS VirtualComDevice::LastTimeouts() {
    std::lock_guard lock(mu_);
    return timeouts_;
}

DWORD VirtualComDevice::InQueueSize() {
    std::lock_guard lock(mu_);
    return inQueue_;
}

DWORD VirtualComDevice::OutQueueSize() {
    std::lock_guard lock(mu_);
    return outQueue_;
}

DWORD VirtualComDevice::Mask() {
    std::lock_guard lock(mu_);
    return mask_;
}

// A device without a driver of its own: the common layer does all input flow control.
DWORD VirtualComDevice::ApplyState(const DCB& dcb, InputFlowDuties* duties) {
    // A refused rate returns before any line or duty changes.
    if (refusedCode_ && dcb.BaudRate == refusedBaud_) return refusedCode_;
    // A line is on for any control mode other than 0; only the handshake modes hand its driving to
    // the common layer.
    const DWORD dtr = dcb.Flags & DCB_DTR_CONTROL_MASK, rts = dcb.Flags & DCB_RTS_CONTROL_MASK;
    dtrOn_ = dtr != 0;
    rtsOn_ = rts != 0;
    duties->rts = rts == DCB_RTS_HANDSHAKE;
    duties->dtr = dtr == DCB_DTR_HANDSHAKE;
    duties->xon = dcb.Flags & DCB_INX;
    return 0;
}

DWORD VirtualComDevice::DriveFlowLine(FlowLine line, bool on) {
    (line == FlowLine::kRts ? rtsOn_ : dtrOn_) = on;
    return 0;
}

DWORD VirtualComDevice::SendFlowChar(bool xon) {
    // Flow characters join the written bytes, taken from the stored DCB.
    written_ += xon ? dcb_.XonChar : dcb_.XoffChar;
    return 0;
}

bool VirtualComDevice::FlowLineOn(FlowLine line) {
    std::lock_guard lock(mu_);
    return line == FlowLine::kRts ? rtsOn_ : dtrOn_;
}

DWORD VirtualComDevice::SendBytes(const BYTE* data, DWORD count, DWORD* sent) {
    written_.append(reinterpret_cast<const char*>(data), count);
    *sent = count;
    return 0;
}

DWORD VirtualComDevice::ReadModem(DWORD* status) {
    *status = modem_;
    return 0;
}

// Each call fails with the code a test chose for it, or goes to the device.
BOOL VirtualComDevice::Setup(DWORD inQueue, DWORD outQueue) {
    // A chosen failure returns 0 with the last error already set by Injected.
    return Injected(CommCall::SetupComm) ? 0 : CommDevice::Setup(inQueue, outQueue);
}
BOOL VirtualComDevice::SetState(const DCB& dcb) {
    return Injected(CommCall::SetCommState) ? 0 : CommDevice::SetState(dcb);
}
BOOL VirtualComDevice::SetTimeouts(const COMMTIMEOUTS& timeouts) {
    return Injected(CommCall::SetCommTimeouts) ? 0 : CommDevice::SetTimeouts(timeouts);
}
BOOL VirtualComDevice::ClearError(DWORD* errors, COMSTAT* status) {
    return Injected(CommCall::ClearCommError) ? 0 : CommDevice::ClearError(errors, status);
}
BOOL VirtualComDevice::ModemStatus(DWORD* status) {
    return Injected(CommCall::GetCommModemStatus) ? 0 : CommDevice::ModemStatus(status);
}
BOOL VirtualComDevice::Purge(DWORD flags) {
    return Injected(CommCall::PurgeComm) ? 0 : CommDevice::Purge(flags);
}
BOOL VirtualComDevice::SetMask(DWORD mask) {
    return Injected(CommCall::SetCommMask) ? 0 : CommDevice::SetMask(mask);
}
BOOL VirtualComDevice::WaitEvent(DWORD* mask, OVERLAPPED* overlapped) {
    if (Injected(CommCall::WaitCommEvent)) return 0;
    DWORD failure;
    {
        std::lock_guard lock(mu_);
        failure = waitFailure_;
        // The count falls on each failing wait, and the failure is cleared when it reaches 0.
        if (failure != 0 && waitFailures_ > 0 && --waitFailures_ == 0) waitFailure_ = 0;
    }
    if (failure == 0) return CommDevice::WaitEvent(mask, overlapped);
    *mask = 0;
    overlapped->Internal = failure;
    overlapped->InternalHigh = 0;
    SetEvent(overlapped->hEvent);
    // The wait looks pending but has already completed: the event is set and the failure sits in
    // the overlapped status.
    return FailWith(ERROR_IO_PENDING);
}
BOOL VirtualComDevice::Read(void* buffer, DWORD count, DWORD* transferred, OVERLAPPED* overlapped) {
    return Injected(CommCall::ReadFile) ? 0
                                        : CommDevice::Read(buffer, count, transferred, overlapped);
}
BOOL VirtualComDevice::TakeReceived(RxBlock& bytes) {
    {
        std::lock_guard lock(mu_);
        ++takes_;
    }
    // Reads and takes share the ReadFile failure, so one choice fails both paths.
    return Injected(CommCall::ReadFile) ? 0 : CommDevice::TakeReceived(bytes);
}
BOOL VirtualComDevice::Write(const void* buffer, DWORD count, DWORD* transferred,
                             OVERLAPPED* overlapped) {
    // A chosen failure writes nothing, so the written record stays unchanged.
    return Injected(CommCall::WriteFile)
               ? 0
               : CommDevice::Write(buffer, count, transferred, overlapped);
}
