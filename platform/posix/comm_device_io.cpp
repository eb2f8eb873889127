#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/last_error.h"
#include "platform/posix/comm_device.h"

// Reads, writes and the output drain of a terminal device, with the Windows timeouts record.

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
        const auto take = static_cast<DWORD>(rx_.TakeFront(out + got, count - got));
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
        ++readersWaiting_;
        lock.unlock();
        const int polled = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
        const int pollErrno = errno;
        lock.lock();
        --readersWaiting_;
        if (polled < 0 && pollErrno != EINTR) return FailWith(ErrnoToWinError(pollErrno));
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
