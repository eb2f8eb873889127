// The communication device on a terminal: real serial devices and pseudo-terminals, through
// their driver.

#include "platform/posix/tty_device.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

#include "platform/last_error.h"
#include "platform/posix/comm_device.h"
#include "platform/posix/device_names.h"
#include "platform/posix/line_errors.h"
#include "platform/posix/modem_watch.h"

namespace {

constexpr DWORD kModemEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING;

// The driver took the line as asked: the speed within a UART's tolerance, the rest exactly. A
// pseudo-terminal carries bytes, not a line: Linux always keeps it at 8 bits without parity,
// and there is nothing to refuse in that.
bool LineTaken(const TtyLine& wanted, const TtyLine& got, bool pseudoTerminal) {
    if (!SpeedWithinTolerance(wanted.speed, got.speed)) return false;
    if (!pseudoTerminal && (got.dataBits != wanted.dataBits || got.parity != wanted.parity))
        return false;
    return got.twoStopBits == wanted.twoStopBits && got.rtsCts == wanted.rtsCts &&
           got.xonOut == wanted.xonOut && got.xonIn == wanted.xonIn;
}

class TtyDevice : public CommDevice {
  public:
    explicit TtyDevice(std::unique_ptr<TtyDriver> driver)
        : driver_(std::move(driver)), pseudoTerminal_(driver_->IsPseudoTerminal()) {
        TtyCounters now;
        hasCounters_ = driver_->Counters(&now);
        if (hasCounters_) errors_.Baseline(now);
    }
    ~TtyDevice() override {
        StopWatcher();
        ReleaseDevice();
    }
    void OnClose() override {
        StopWatcher();  // before the driver lets go of the device it waits on
        CommDevice::OnClose();
    }

  protected:
    int DeviceFd() const override { return driver_ ? driver_->Fd() : -1; }
    DWORD ApplyState(const DCB& dcb, InputFlowDuties* duties) override;
    void TakeInput() override;
    DWORD SendBytes(const BYTE* data, DWORD count, DWORD* sent) override;
    DWORD ReadModem(DWORD* status) override;
    DWORD FlushDevice(DWORD flags) override;
    DWORD PendingOutput() override {
        DWORD n = 0;
        return driver_->OutputQueue(&n) ? 0 : n;
    }
    bool TransmitterEmpty() override { return driver_->TransmitterEmpty(); }
    DWORD WaitingInDevice() override {
        DWORD n = 0;
        return driver_->InputWaiting(&n) ? 0 : n;
    }
    DWORD DriveFlowLine(FlowLine line, bool on) override {
        return SetModemLine(line == FlowLine::kRts ? kTtyRts : kTtyDtr, on);
    }
    DWORD SendFlowChar(bool xon) override { return driver_->SendFlowChar(xon); }
    void MaskChanged(DWORD mask) override;
    void ReleaseDevice() override { driver_.reset(); }

  private:
    static constexpr DWORD kReadChunk = 1024;  // the most one read asks the driver for

    bool HungUp() const;  // the device has hung up (an adapter pulled, a terminal closed)
    // Queues what one read brought (at `data`, in the queue's free tail), taking the marks of
    // line errors out. A byte that a mark gives is queued behind the bytes before it, so the
    // queue never runs ahead of what has been parsed.
    void Parse(BYTE* data, ssize_t count);
    void MarkedError(BYTE byte);
    // Takes in the driver's error counters; overruns show only there.
    void TakeCounters();
    DWORD SetModemLine(int line, bool on);
    DWORD ApplyLine(const TtyLine& wanted, const TtyLine& before);
    void StopWatcher();

    std::unique_ptr<TtyDriver> driver_;
    bool pseudoTerminal_;
    bool hasCounters_ = false;
    LineErrorCounts errors_;
    int markState_ = 0;  // 0 plain, 1 after 0xFF, 2 after 0xFF 0x00
    std::unique_ptr<ModemWatcher> watcher_;
};

void TtyDevice::TakeCounters() {
    TtyCounters now;
    if (!hasCounters_ || !driver_->Counters(&now)) return;
    if (DWORD overruns = errors_.Update(now)) ArriveError(overruns);
}

// Parity and framing errors and breaks all come marked as FF 00 c; the counters tell which.
void TtyDevice::MarkedError(BYTE byte) {
    TakeCounters();
    const DWORD bits = errors_.ClassifyMark(byte);
    ArriveError(bits);
    if (!(bits & CE_BREAK) || byte != 0) ArriveByte(byte, bits & CE_RXPARITY);
}

void TtyDevice::Parse(BYTE* data, ssize_t count) {
    for (ssize_t i = 0; i < count; ++i) {
        BYTE b = data[i];
        switch (markState_) {
            case 0:
                if (b == 0xFF) {
                    markState_ = 1;
                } else {
                    // Plain bytes up to the next mark go in as one run.
                    const void* mark = std::memchr(data + i, 0xFF, count - i);
                    const ssize_t end = mark ? static_cast<const BYTE*>(mark) - data : count;
                    ArriveBytes(data + i, static_cast<std::size_t>(end - i));
                    i = end - 1;
                }
                break;
            case 1:
                markState_ = b == 0 ? 2 : 0;
                if (b == 0xFF)
                    ArriveByte(0xFF);
                else if (b != 0) {
                    ArriveByte(0xFF);
                    ArriveByte(b);
                }
                break;
            default:
                markState_ = 0;
                MarkedError(b);
                break;
        }
    }
}

bool TtyDevice::HungUp() const {
    pollfd fd{driver_->Fd(), 0, 0};
    return poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void TtyDevice::TakeInput() {
    if (!driver_ || vanished_) return;
    if (RxRoom() == 0) {
        // A full queue is not read, and its device not watched for input: a hang-up is still
        // seen here, or the wait would return for it again and again.
        if (HungUp()) MarkVanished();
        return;
    }
    bool took = false;
    while (DWORD room = RxRoom()) {
        // Straight into the queue's free tail: plain bytes are queued where they land. A mark
        // that the last read cut after its 0xFF may give two bytes for the first one of this
        // read, so the read then lands one byte further in.
        const ssize_t want = room < kReadChunk ? room : kReadChunk;
        const std::size_t lead = markState_ == 1 ? 1 : 0;
        BYTE* tail = RxTail(static_cast<std::size_t>(want) + lead) + lead;
        ssize_t n = driver_->Read(tail, want);
        if (n > 0) {
            took = true;
            Parse(tail, n);
            if (n < want) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        // With VMIN and VTIME at 0 a terminal reads 0 bytes when nothing waits; only a
        // hang-up, told apart below, means the device has gone.
        if (n == 0) {
            if (HungUp()) MarkVanished();
            return;
        }
        MarkVanished();  // EIO: the device has gone
        return;
    }
    if (took) TakeCounters();
}

DWORD TtyDevice::SendBytes(const BYTE* data, DWORD count, DWORD* sent) {
    ssize_t n = driver_->Write(data, count);
    if (n >= 0) {
        *sent = static_cast<DWORD>(n);
        return 0;
    }
    *sent = 0;
    if (errno == EAGAIN || errno == EINTR) return 0;
    return ErrnoToWinError(errno);
}

DWORD TtyDevice::ReadModem(DWORD* status) {
    int lines = 0;
    *status = 0;
    if (DWORD code = driver_->ModemLines(&lines)) {
        // A pseudo-terminal has no modem lines: all of them read off.
        return code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_PARAMETER ? 0 : code;
    }
    if (lines & kTtyCts) *status |= MS_CTS_ON;
    if (lines & kTtyDsr) *status |= MS_DSR_ON;
    if (lines & kTtyRng) *status |= MS_RING_ON;
    if (lines & kTtyCar) *status |= MS_RLSD_ON;
    return 0;
}

DWORD TtyDevice::FlushDevice(DWORD flags) {
    const bool input = flags & PURGE_RXCLEAR;
    if (DWORD code = driver_->Flush(input, flags & PURGE_TXCLEAR)) return code;
    // Errors counted for input that has been thrown away are no one's any more.
    TtyCounters now;
    if (input && hasCounters_ && driver_->Counters(&now)) errors_.Baseline(now);
    if (input) markState_ = 0;
    return 0;
}

DWORD TtyDevice::SetModemLine(int line, bool on) {
    DWORD code = driver_->SetModemLine(line, on);
    if (code == 0) return 0;
    // Lowering a line the device does not have is what was asked; raising it cannot be done.
    if ((code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_PARAMETER) && !on) return 0;
    return ERROR_INVALID_PARAMETER;
}

DWORD TtyDevice::ApplyLine(const TtyLine& wanted, const TtyLine& before) {
    if (DWORD code = driver_->SetLine(wanted)) return code;
    TtyLine got;
    if (DWORD code = driver_->GetLine(&got)) return code;
    // The kernel quietly keeps what a driver cannot do; compare, and refuse like Windows does.
    if (!LineTaken(wanted, got, pseudoTerminal_)) {
        driver_->SetLine(before);
        return ERROR_INVALID_PARAMETER;
    }
    return 0;
}

DWORD TtyDevice::ApplyState(const DCB& dcb, InputFlowDuties* duties) {
    const DWORD dtr = dcb.Flags & DCB_DTR_CONTROL_MASK, rts = dcb.Flags & DCB_RTS_CONTROL_MASK;
    const bool ctsOut = dcb.Flags & DCB_OUTX_CTS_FLOW;
    // What termios cannot express is refused, as a driver refuses what it cannot do.
    if (dcb.BaudRate == 0 || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY ||
        dcb.StopBits > TWOSTOPBITS)
        return ERROR_INVALID_PARAMETER;
    // The UART sends 1.5 stop bits exactly when it is asked for two with 5-bit characters.
    if ((dcb.StopBits == ONE5STOPBITS) != (dcb.ByteSize == 5 && dcb.StopBits != ONESTOPBIT))
        return ERROR_INVALID_PARAMETER;
    // Output timed by CTS (or DSR) has to be done by the driver, byte by byte; Linux does it for
    // CTS only together with the RTS handshake (CRTSCTS). Toggling RTS around each byte sent
    // needs the same precision.
    if ((ctsOut && rts != DCB_RTS_HANDSHAKE) || (dcb.Flags & DCB_OUTX_DSR_FLOW) ||
        rts == DCB_RTS_TOGGLE || (dcb.Flags & DCB_ABORT_ON_ERROR))
        return ERROR_INVALID_PARAMETER;
    TtyLine line;
    line.speed = dcb.BaudRate;
    line.dataBits = dcb.ByteSize;
    line.twoStopBits = dcb.StopBits != ONESTOPBIT;
    line.parity = dcb.Parity;
    line.rtsCts = ctsOut;
    line.xonOut = dcb.Flags & DCB_OUTX;
    line.xonChar = dcb.XonChar;
    line.xoffChar = dcb.XoffChar;
    TtyLine before;
    if (DWORD code = driver_->GetLine(&before)) return code;
    if (DWORD code = ApplyLine(line, before)) return code;
    // A handshake line starts on; the common layer lowers it as the queue fills.
    DWORD code = SetModemLine(kTtyDtr, dtr != 0);
    if (!code && !line.rtsCts) code = SetModemLine(kTtyRts, rts != 0);
    if (code) {
        driver_->SetLine(before);  // a refused call changes nothing
        return code;
    }
    duties->rts = rts == DCB_RTS_HANDSHAKE && !line.rtsCts;
    duties->dtr = dtr == DCB_DTR_HANDSHAKE;
    duties->xon = dcb.Flags & DCB_INX;
    return 0;
}

void TtyDevice::MaskChanged(DWORD mask) {
    // Started on the first mask that asks for modem events and kept until the device closes.
    if (!(mask & kModemEvents) || watcher_ || pseudoTerminal_ || !driver_) return;
    watcher_ = std::make_unique<ModemWatcher>(*driver_, [this](DWORD events) {
        std::lock_guard lock(mu_);
        if (!closed_ && !vanished_) ArriveEvents(events);
    });
}

void TtyDevice::StopWatcher() {
    std::unique_ptr<ModemWatcher> watcher;
    {
        std::lock_guard lock(mu_);
        watcher = std::move(watcher_);
    }
    watcher.reset();  // without the lock: the watcher may be waiting for it to report
}

}  // namespace

HANDLE OpenTtyDevice(std::unique_ptr<TtyDriver> driver) {
    return RegisterObject(std::make_shared<TtyDevice>(std::move(driver)));
}

HANDLE OpenRealDevice(std::string_view name) {
    auto driver = OpenTtyDriver(DevicePath(name));
    return driver ? OpenTtyDevice(std::move(driver)) : INVALID_HANDLE_VALUE;
}
