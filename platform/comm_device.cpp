#include "platform/comm_device.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <thread>

#include "platform/last_error.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr DWORD kMaxDword = 0xFFFFFFFF;

int MsUntil(Clock::time_point t) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// The read deadlines of the Windows timeouts record for a read of `count` bytes.
struct ReadPlan {
    bool immediate = false;      // return at once with what is there
    bool firstByteOnly = false;  // return as soon as anything is there
    bool hasTotal = false;
    Clock::time_point total;
    DWORD interval = 0;  // 0: none
};

ReadPlan PlanRead(const COMMTIMEOUTS& t, DWORD count) {
    ReadPlan p;
    const DWORD ri = t.ReadIntervalTimeout, rm = t.ReadTotalTimeoutMultiplier,
                rc = t.ReadTotalTimeoutConstant;
    if (ri == kMaxDword && rm == 0 && rc == 0) {
        p.immediate = true;
        return p;
    }
    if (ri == kMaxDword && rm == kMaxDword && rc != 0 && rc != kMaxDword) {
        p.firstByteOnly = true;
        p.hasTotal = true;
        p.total = Clock::now() + std::chrono::milliseconds(rc);
        return p;
    }
    if (rm != 0 || rc != 0) {
        std::uint64_t ms = std::uint64_t(rm) * count + rc;
        p.hasTotal = true;
        p.total = Clock::now() + std::chrono::milliseconds(ms);
    }
    p.interval = ri == kMaxDword ? 0 : ri;
    return p;
}

// A read or write's request record: its event is unsignalled while the call runs, and the
// result goes into the record, and its event is set, when the call is done.
std::shared_ptr<EventObject> StartRecord(OVERLAPPED* overlapped, DWORD* transferred) {
    auto event = overlapped ? LookupAs<EventObject>(overlapped->hEvent) : nullptr;
    if (transferred) *transferred = 0;
    if (event) event->Reset();
    return event;
}

void FinishRecord(OVERLAPPED* overlapped, EventObject* event, DWORD* transferred, DWORD done) {
    if (transferred) *transferred = done;
    if (overlapped) {
        overlapped->Internal = 0;
        overlapped->InternalHigh = done;
    }
    if (event) event->Set();
}

// How long `bytes` take on a line at `baud`, ten bits a byte.
std::chrono::milliseconds LineTime(DWORD bytes, DWORD baud) {
    if (baud == 0) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(std::uint64_t(bytes) * 10 * 1000 / baud);
}

}  // namespace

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

BOOL CommDevice::TakeReceived(std::vector<char>& bytes) {
    std::lock_guard lock(mu_);
    if (closed_) return FailWith(ERROR_OPERATION_ABORTED);
    // What the waiting thread took in is what raised the event; the device is asked only when
    // nothing waits here.
    if (!vanished_ && rx_.empty()) TakeInput();
    if (vanished_) return FailWith(ERROR_GEN_FAILURE);
    errors_ = 0;
    for (;;) {
        // A full queue may have left bytes in the device: they are taken as it empties.
        const bool wasFull = RxRoom() == 0;
        bytes.insert(bytes.end(), rx_.begin(), rx_.end());
        rx_.clear();
        rx80Raised_ = false;
        UpdateInputFlow();
        if (!wasFull) return 1;
        TakeInput();
        if (rx_.empty()) return 1;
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
    latched_ = 0;
    // As on Windows, a pending wait ends with an empty event mask when the mask changes.
    CompleteWait(0, 0);
    MaskChanged(mask);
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
    if (RxRoom() == 0) {
        ArriveError(CE_RXOVER);
        return;
    }
    rx_.push_back(byte);
    UpdateInputFlow();
    DWORD events = EV_RXCHAR;
    if (dcb_.EvtChar == static_cast<char>(byte)) events |= EV_RXFLAG;
    if (!rx80Raised_ && inQueue_ && rx_.size() * 10 >= std::uint64_t(inQueue_) * 8) {
        rx80Raised_ = true;
        events |= EV_RX80FULL;
    }
    ArriveEvents(events);
}

void CommDevice::ArriveBytes(const BYTE* data, std::size_t count) {
    if (!DsrAllowsInput()) return;
    std::vector<BYTE> kept;
    if (dcb_.Flags & DCB_NULL) {
        kept.reserve(count);
        std::copy_if(data, data + count, std::back_inserter(kept), [](BYTE b) { return b != 0; });
        data = kept.data();
        count = kept.size();
    }
    if (count == 0) return;
    const std::size_t take = std::min<std::size_t>(count, RxRoom());
    DWORD events = 0;
    if (take < count) {
        errors_ |= CE_RXOVER;
        events |= EV_ERR;
    }
    if (take) {
        rx_.insert(rx_.end(), data, data + take);
        UpdateInputFlow();
        events |= EV_RXCHAR;
        if (std::memchr(data, static_cast<BYTE>(dcb_.EvtChar), take)) events |= EV_RXFLAG;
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

// Takes bytes from the queue into `out` until the timeouts say stop. Called without mu_.
BOOL CommDevice::WaitForInput(DWORD& got, DWORD count, BYTE* out) {
    std::unique_lock lock(mu_);
    const ReadPlan plan = PlanRead(timeouts_, count);
    Clock::time_point lastByte{};
    for (;;) {
        if (closed_) return FailWith(ERROR_OPERATION_ABORTED);
        // What already waits in the queue needs no system call.
        if (rx_.size() < count - got) TakeInput();
        // A full queue may have left bytes in the device: they are taken on the next pass
        // without waiting, so one read can return more than the queue holds.
        const bool queueFull = RxRoom() == 0;
        DWORD take = std::min<DWORD>(count - got, static_cast<DWORD>(rx_.size()));
        std::copy_n(rx_.begin(), take, out + got);
        rx_.erase(rx_.begin(), rx_.begin() + take);
        if (take) {
            got += take;
            lastByte = Clock::now();
            if (rx_.size() * 10 < std::uint64_t(inQueue_) * 8) rx80Raised_ = false;
            UpdateInputFlow();
        }
        if (got == count) break;
        if (queueFull && take) continue;
        if (plan.immediate || (plan.firstByteOnly && got > 0)) break;
        if (vanished_) {
            if (got == 0) return FailWith(ERROR_GEN_FAILURE);
            break;
        }
        int timeout = -1;
        if (plan.hasTotal) timeout = MsUntil(plan.total);
        if (plan.interval && got > 0) {
            int gap = MsUntil(lastByte + std::chrono::milliseconds(plan.interval));
            timeout = timeout < 0 ? gap : std::min(timeout, gap);
        }
        if (timeout == 0) break;
        pollfd fds[2] = {{rxWake_, POLLIN, 0}, {DeviceFd(), POLLIN, 0}};
        lock.unlock();
        if (poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout) < 0 && errno != EINTR)
            return FailWithErrno();
        lock.lock();
        ReadWake();
    }
    return 1;
}

BOOL CommDevice::Read(void* buffer, DWORD count, DWORD* transferred, OVERLAPPED* overlapped) {
    const auto event = StartRecord(overlapped, transferred);
    DWORD got = 0;
    if (!WaitForInput(got, count, static_cast<BYTE*>(buffer))) return 0;
    FinishRecord(overlapped, event.get(), transferred, got);
    return 1;
}

BOOL CommDevice::Write(const void* buffer, DWORD count, DWORD* transferred,
                       OVERLAPPED* overlapped) {
    const auto event = StartRecord(overlapped, transferred);
    const BYTE* data = static_cast<const BYTE*>(buffer);
    DWORD done = 0;
    std::unique_lock lock(mu_);
    const COMMTIMEOUTS t = timeouts_;
    const bool hasTotal = t.WriteTotalTimeoutMultiplier || t.WriteTotalTimeoutConstant;
    const auto deadline = Clock::now() + std::chrono::milliseconds(
                                             std::uint64_t(t.WriteTotalTimeoutMultiplier) * count +
                                             t.WriteTotalTimeoutConstant);
    while (done < count) {
        if (closed_) return FailWith(ERROR_OPERATION_ABORTED);
        if (vanished_) return FailWith(ERROR_GEN_FAILURE);
        if (OutputHeld()) {
            // Our XOFF stands and the sender is not to be talked to meanwhile.
            if (!hasTotal) {
                outputResumed_.wait(lock);
            } else if (outputResumed_.wait_until(lock, deadline) == std::cv_status::timeout) {
                break;
            }
            continue;
        }
        DWORD sent = 0;
        if (DWORD code = SendBytes(data + done, count - done, &sent)) {
            if (code == ERROR_GEN_FAILURE) MarkVanished();
            return FailWith(code);
        }
        done += sent;
        if (done == count) break;
        int timeout = hasTotal ? MsUntil(deadline) : -1;
        if (timeout == 0) break;  // a write timeout ends the write normally, short
        pollfd fd{DeviceFd(), POLLOUT, 0};
        lock.unlock();
        if (poll(&fd, 1, timeout) < 0 && errno != EINTR) return FailWithErrno();
        lock.lock();
    }
    if (done) AfterWrite();
    lock.unlock();
    FinishRecord(overlapped, event.get(), transferred, done);
    return 1;
}

bool CommDevice::OutputHeld() const {
    return inputStopped_ && duties_.xon && !(dcb_.Flags & DCB_TX_CONTINUE_ON_XOFF);
}

BOOL CommDevice::Drain() {
    std::unique_lock lock(mu_);
    const COMMTIMEOUTS t = timeouts_;
    const DWORD pending = PendingOutput();
    const auto bound =
        t.WriteTotalTimeoutMultiplier || t.WriteTotalTimeoutConstant
            ? std::chrono::milliseconds(std::uint64_t(t.WriteTotalTimeoutMultiplier) * pending +
                                        t.WriteTotalTimeoutConstant)
            : LineTime(pending, dcb_.BaudRate) + std::chrono::seconds(1);
    const auto deadline = Clock::now() + bound;
    for (;;) {
        if (closed_) return FailWith(ERROR_OPERATION_ABORTED);
        if (vanished_) return FailWith(ERROR_GEN_FAILURE);
        const DWORD left = PendingOutput();
        if (left == 0 && TransmitterEmpty()) return 1;
        const auto now = Clock::now();
        if (now >= deadline) return FailWith(ERROR_SEM_TIMEOUT);
        // The device tells nobody when it has sent its last byte: look again after about the
        // time the rest needs on the line.
        auto step = std::clamp<std::chrono::milliseconds>(LineTime(left, dcb_.BaudRate),
                                                          std::chrono::milliseconds(1),
                                                          std::chrono::milliseconds(20));
        step = std::min(step, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        lock.unlock();
        std::this_thread::sleep_for(step);
        lock.lock();
    }
}
