#include "platform/posix/comm_device.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/last_error.h"

// A terminal device's state, its event mask and wait, and the bytes and events that arrive.
// Reads, writes and the drain are in comm_device_io.cpp.

bool SpeedWithinTolerance(DWORD asked, DWORD taken) {
    // Three per cent, less than the two ends of an 8N1 frame may drift apart in all.
    const std::uint64_t diff = asked > taken ? asked - taken : taken - asked;
    return diff * 100 <= std::uint64_t(asked) * 3;
}

CommDevice::CommDevice() : rxWake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CommDevice::~CommDevice() {
    if (rxWake_ >= 0) close(rxWake_);
}

void CommDevice::OnClose() {
    std::lock_guard lock(mu_);
    closed_ = true;
    CompleteWait(0, ERROR_OPERATION_ABORTED);
    ReleaseDevice();
    WakeReaders();
}

void CommDevice::ResetState() {
    rx_.clear();
    inQueue_ = outQueue_ = 4096;
    errors_ = mask_ = latched_ = 0;
    rx80Raised_ = txDrainPending_ = false;
    closed_ = vanished_ = false;
    duties_ = {};
    inputStopped_ = false;
    waitMask_ = nullptr;
    waitOverlapped_ = nullptr;
    waitEvent_.reset();
    ReadWake();
}

BOOL CommDevice::Setup(DWORD inQueue, DWORD outQueue) {
    std::lock_guard lock(mu_);
    if (vanished_) return FailWith(ERROR_GEN_FAILURE);
    // An empty input queue would take nothing in; a size past the limit (a negative count on
    // the way here among them) would never be kept to.
    if (inQueue == 0 || inQueue > kMaxCommQueue || outQueue > kMaxCommQueue)
        return FailWith(ERROR_INVALID_PARAMETER);
    inQueue_ = inQueue;
    outQueue_ = outQueue;
    UpdateInputFlow();
    return 1;
}

BOOL CommDevice::SetState(const DCB& dcb) {
    std::lock_guard lock(mu_);
    if (vanished_) return FailWith(ERROR_GEN_FAILURE);
    InputFlowDuties duties;
    if (DWORD code = ApplyState(dcb, &duties)) return FailWith(code);
    // The backend has set the handshake lines for the new block; an XOFF of ours that the new
    // block no longer answers for is taken back.
    if (inputStopped_ && duties_.xon && !duties.xon) SendFlowChar(true);
    dcb_ = dcb;
    duties_ = duties;
    inputStopped_ = false;
    outputResumed_.notify_all();
    UpdateInputFlow();
    return 1;
}

BOOL CommDevice::GetState(DCB* dcb) {
    std::lock_guard lock(mu_);
    *dcb = dcb_;
    return 1;
}

BOOL CommDevice::SetTimeouts(const COMMTIMEOUTS& timeouts) {
    std::lock_guard lock(mu_);
    if (vanished_) return FailWith(ERROR_GEN_FAILURE);
    // Windows refuses a read that would wait neither for bytes nor for a deadline.
    if (timeouts.ReadIntervalTimeout == INFINITE && timeouts.ReadTotalTimeoutConstant == INFINITE)
        return FailWith(ERROR_INVALID_PARAMETER);
    timeouts_ = timeouts;
    return 1;
}

BOOL CommDevice::GetTimeouts(COMMTIMEOUTS* timeouts) {
    std::lock_guard lock(mu_);
    *timeouts = timeouts_;
    return 1;
}

BOOL CommDevice::ClearError(DWORD* errors, COMSTAT* status) {
    std::lock_guard lock(mu_);
    if (!vanished_) TakeInput();
    if (vanished_) return FailWith(ERROR_GEN_FAILURE);
    if (errors) *errors = errors_;
    errors_ = 0;
    if (status) {
        status->Flags = 0;
        status->cbInQue = static_cast<DWORD>(rx_.size());
        if (RxRoom() == 0) status->cbInQue += WaitingInDevice();
        status->cbOutQue = PendingOutput();
    }
    return 1;
}

BOOL CommDevice::TakeReceived(RxBlock& bytes) {
    std::lock_guard lock(mu_);
    if (closed_) return FailWith(ERROR_OPERATION_ABORTED);
    // What the waiting thread took in is what raised the event; the device is asked only when
    // nothing waits here.
    if (!vanished_ && rx_.empty()) TakeInput();
    // What came before a hang-up is still handed out; a gone device with nothing left fails.
    if (vanished_ && rx_.empty()) return FailWith(ERROR_GEN_FAILURE);
    errors_ = 0;
    bool wasFull = RxRoom() == 0;
    rx_.SwapOut(bytes);
    for (;;) {
        rx80Raised_ = false;
        UpdateInputFlow();
        // A full queue may have left bytes in the device: they are taken in as it empties, and
        // only these are copied once more, behind the block handed out.
        if (!wasFull) return 1;
        TakeInput();
        if (rx_.empty()) return 1;
        wasFull = RxRoom() == 0;
        const std::size_t at = bytes.size();
        bytes.resize(at + rx_.size());
        rx_.TakeFront(reinterpret_cast<BYTE*>(bytes.data() + at), rx_.size());
    }
}

BOOL CommDevice::ModemStatus(DWORD* status) {
    std::lock_guard lock(mu_);
    if (vanished_) return FailWith(ERROR_GEN_FAILURE);
    if (DWORD code = ReadModem(status)) return FailWith(code);
    return 1;
}

BOOL CommDevice::Purge(DWORD flags) {
    std::lock_guard lock(mu_);
    // Reads and writes complete before their calls return, so there is never one running to
    // abort: aborting succeeds even on a device that has gone, which lets a port close there.
    if (!(flags & (PURGE_TXCLEAR | PURGE_RXCLEAR))) return 1;
    if (vanished_) return FailWith(ERROR_GEN_FAILURE);
    if (flags & PURGE_RXCLEAR) {
        rx_.clear();
        rx80Raised_ = false;
    }
    if (DWORD code = FlushDevice(flags)) return FailWith(code);
    UpdateInputFlow();
    return 1;
}

BOOL CommDevice::SetMask(DWORD mask) {
    std::lock_guard lock(mu_);
    if (vanished_) return FailWith(ERROR_GEN_FAILURE);
    mask_ = mask;
    latched_ &= mask;  // what came while no wait ran is kept for the next, if still asked for
    // As on Windows, a pending wait ends with an empty event mask when the mask changes.
    CompleteWait(0, 0);
    MaskChanged(mask);
    return 1;
}

BOOL CommDevice::GetMask(DWORD* mask) {
    std::lock_guard lock(mu_);
    if (vanished_) return FailWith(ERROR_GEN_FAILURE);
    *mask = mask_;
    return 1;
}

BOOL CommDevice::WaitEvent(DWORD* mask, OVERLAPPED* overlapped) {
    auto event = overlapped ? LookupAs<EventObject>(overlapped->hEvent) : nullptr;
    if (!event) return FailWith(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(mu_);
    event->Reset();
    if (vanished_) {
        // The event stays unsignalled and carries the dead device, so a wait on it fails
        // at once instead of blocking or spinning.
        event->SetSource(shared_from_this());
        return FailWith(ERROR_GEN_FAILURE);
    }
    if (waitEvent_) {
        event->Set();
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    waitMask_ = mask;
    waitOverlapped_ = overlapped;
    waitEvent_ = event;
    overlapped->Internal = STATUS_PENDING;
    overlapped->InternalHigh = 0;
    // Events already latched complete it at once; input still in the device is found by the
    // waiting thread's first poll.
    TryCompleteWait();
    if (!waitEvent_) return 1;  // completed at once
    event->SetSource(shared_from_this());
    return FailWith(ERROR_IO_PENDING);
}

void CommDevice::TryCompleteWait() {
    if (waitEvent_ && (latched_ & mask_)) {
        DWORD events = latched_ & mask_;
        latched_ &= ~events;
        CompleteWait(events, 0);
    }
}

void CommDevice::CompleteWait(DWORD events, DWORD error) {
    if (!waitEvent_) return;
    *waitMask_ = events;
    waitOverlapped_->Internal = error;
    waitOverlapped_->InternalHigh = 0;
    auto event = std::move(waitEvent_);
    waitEvent_.reset();
    waitMask_ = nullptr;
    waitOverlapped_ = nullptr;
    event->SetSource(nullptr);
    event->Set();
}

int CommDevice::AddPollFds(std::vector<pollfd>& fds) {
    std::lock_guard lock(mu_);
    int fd = DeviceFd();
    // With the queue full the device is not read, so it is not watched for input either; a
    // read that makes room takes in what waits and raises the event then.
    if (fd >= 0 && !vanished_ && !closed_) fds.push_back({fd, short(RxRoom() ? POLLIN : 0), 0});
    return txDrainPending_ ? txCheckDelay_ : -1;
}

void CommDevice::Pump() {
    std::lock_guard lock(mu_);
    if (closed_ || vanished_) return;
    TakeInput();
    if (txDrainPending_) {
        if (PendingOutput() == 0) {
            txDrainPending_ = false;
            ArriveEvents(EV_TXEMPTY);
        } else {
            txCheckDelay_ = std::min(txCheckDelay_ * 2, 200);
        }
    }
    TryCompleteWait();
}

bool CommDevice::Vanished() {
    std::lock_guard lock(mu_);
    return vanished_;
}

DWORD CommDevice::RxRoom() const {
    return rx_.size() >= inQueue_ ? 0 : inQueue_ - static_cast<DWORD>(rx_.size());
}

bool CommDevice::DsrAllowsInput() {
    if (!(dcb_.Flags & DCB_DSR_SENSITIVITY)) return true;
    DWORD status = 0;
    return ReadModem(&status) == 0 && (status & MS_DSR_ON);
}

void CommDevice::UpdateInputFlow() {
    if (!duties_.Any()) return;
    if (!inputStopped_ && !rx_.empty() && RxRoom() < dcb_.XoffLim)
        SignalInputFlow(true);
    else if (inputStopped_ && rx_.size() <= dcb_.XonLim)
        SignalInputFlow(false);
}

void CommDevice::SignalInputFlow(bool stop) {
    inputStopped_ = stop;
    if (duties_.rts) DriveFlowLine(FlowLine::kRts, !stop);
    if (duties_.dtr) DriveFlowLine(FlowLine::kDtr, !stop);
    if (duties_.xon) SendFlowChar(!stop);
    if (!stop) outputResumed_.notify_all();
}

void CommDevice::ArriveByte(BYTE byte, bool parityError) {
    if (!DsrAllowsInput()) return;
    if ((dcb_.Flags & DCB_NULL) && byte == 0 && !parityError) return;
    if (parityError && (dcb_.Flags & DCB_ERROR_CHAR) && (dcb_.Flags & DCB_PARITY))
        byte = static_cast<BYTE>(dcb_.ErrorChar);
    QueueBytes(&byte, 1);
}

void CommDevice::ArriveBytes(BYTE* data, std::size_t count) {
    if (!DsrAllowsInput()) return;
    if (dcb_.Flags & DCB_NULL) count = std::remove(data, data + count, BYTE{0}) - data;
    QueueBytes(data, count);
}

void CommDevice::QueueBytes(const BYTE* data, std::size_t count) {
    if (count == 0) return;
    const std::size_t take = std::min<std::size_t>(count, RxRoom());
    DWORD events = 0;
    if (take < count) {
        errors_ |= CE_RXOVER;
        events |= EV_ERR;
    }
    if (take) {
        const BYTE* queued = rx_.Append(data, take);
        if (readersWaiting_) WakeReaders();
        UpdateInputFlow();
        events |= EV_RXCHAR;
        if (std::memchr(queued, static_cast<BYTE>(dcb_.EvtChar), take)) events |= EV_RXFLAG;
        if (!rx80Raised_ && inQueue_ && rx_.size() * 10 >= std::uint64_t(inQueue_) * 8) {
            rx80Raised_ = true;
            events |= EV_RX80FULL;
        }
    }
    ArriveEvents(events);
}

void CommDevice::ArriveError(DWORD errorBits) {
    errors_ |= errorBits;
    DWORD events = 0;
    if (errorBits & (CE_FRAME | CE_RXPARITY | CE_OVERRUN | CE_RXOVER)) events |= EV_ERR;
    if (errorBits & CE_BREAK) events |= EV_BREAK;
    ArriveEvents(events);
}

void CommDevice::ArriveEvents(DWORD eventBits) {
    latched_ |= eventBits & mask_;
    TryCompleteWait();
}

void CommDevice::MarkVanished() {
    if (vanished_) return;
    vanished_ = true;
    CompleteWait(0, ERROR_GEN_FAILURE);
    WakeReaders();
}

void CommDevice::WakeReaders() {
    RaiseFd(rxWake_);
}

void CommDevice::ReadWake() {
    LowerFd(rxWake_);
}

void CommDevice::AfterWrite() {
    if (!(mask_ & EV_TXEMPTY)) return;  // nobody waits for the drain
    if (PendingOutput() == 0) {
        ArriveEvents(EV_TXEMPTY);
    } else {
        txDrainPending_ = true;
        txCheckDelay_ = 1;
        // A thread already waiting polls without a timeout; it must start checking the drain.
        if (waitEvent_) waitEvent_->Poke();
    }
}
