// The POSIX backend of communication devices: real serial devices and pseudo-terminals.

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/comm_device.h"
#include "platform/device_names.h"
#include "platform/last_error.h"
#include "platform/tty_line.h"

namespace {

class TtyDevice : public CommDevice {
  public:
    explicit TtyDevice(int fd) : fd_(fd), pseudoTerminal_(TtyIsPseudoTerminal(fd)) {}
    ~TtyDevice() override { ReleaseDevice(); }

  protected:
    int DeviceFd() const override { return fd_; }
    DWORD ApplyState(const DCB& dcb) override;
    void TakeInput() override;
    DWORD SendBytes(const BYTE* data, DWORD count, DWORD* sent) override;
    DWORD ReadModem(DWORD* status) override;
    DWORD FlushDevice(DWORD flags) override {
        return TtyFlush(fd_, flags & PURGE_RXCLEAR, flags & PURGE_TXCLEAR);
    }
    DWORD PendingOutput() override {
        DWORD n = 0;
        return TtyOutputQueue(fd_, &n) ? 0 : n;
    }
    // What the terminal holds, counted before escapes are undone: a marked error or a
    // doubled 0xFF counts its marks too, so this may be a little more than a read gives.
    DWORD WaitingInDevice() override {
        int n = 0;
        return ioctl(fd_, FIONREAD, &n) == 0 && n > 0 ? static_cast<DWORD>(n) : 0;
    }
    void ReleaseDevice() override {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    void Parse(const BYTE* data, ssize_t count);
    void MarkedError(BYTE byte);
    DWORD SetModemLine(int line, bool on);

    int fd_;
    bool pseudoTerminal_;
    int markState_ = 0;  // 0 plain, 1 after 0xFF, 2 after 0xFF 0x00
    serial_icounter_struct counts_{};
};

// Parity and framing errors both come marked as FF 00 c; the driver's counters, where it keeps
// them, tell which it was. Without them a marked NUL is a break and anything else a frame error.
void TtyDevice::MarkedError(BYTE byte) {
    serial_icounter_struct now{};
    DWORD bits = 0;
    if (ioctl(fd_, TIOCGICOUNT, &now) == 0) {
        if (now.brk != counts_.brk) bits |= CE_BREAK;
        if (now.frame != counts_.frame) bits |= CE_FRAME;
        if (now.parity != counts_.parity) bits |= CE_RXPARITY;
        if (now.overrun != counts_.overrun || now.buf_overrun != counts_.buf_overrun)
            bits |= CE_OVERRUN;
        counts_ = now;
    }
    if (!bits) bits = byte == 0 ? CE_BREAK : CE_FRAME;
    ArriveError(bits);
    if (!(bits & CE_BREAK) || byte != 0) ArriveByte(byte, bits & CE_RXPARITY);
}

void TtyDevice::Parse(const BYTE* data, ssize_t count) {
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

void TtyDevice::TakeInput() {
    if (fd_ < 0 || vanished_) return;
    BYTE buffer[1024];
    while (DWORD room = RxRoom()) {
        ssize_t want = room < sizeof buffer ? room : sizeof buffer;
        ssize_t n = read(fd_, buffer, want);
        if (n > 0) {
            Parse(buffer, n);
            if (n < want) return;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        // With VMIN and VTIME at 0 a terminal reads 0 bytes when nothing waits; only a
        // hang-up, told apart below, means the device has gone.
        if (n == 0) break;
        MarkVanished();  // EIO: the device has gone
        return;
    }
    pollfd fd{fd_, 0, 0};
    if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) MarkVanished();
}

DWORD TtyDevice::SendBytes(const BYTE* data, DWORD count, DWORD* sent) {
    ssize_t n = write(fd_, data, count);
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
    if (ioctl(fd_, TIOCMGET, &lines) < 0) {
        // A pseudo-terminal has no modem lines: all of them read off.
        if (errno == ENOTTY || errno == EINVAL) return 0;
        return ErrnoToWinError(errno);
    }
    if (lines & TIOCM_CTS) *status |= MS_CTS_ON;
    if (lines & TIOCM_DSR) *status |= MS_DSR_ON;
    if (lines & TIOCM_RNG) *status |= MS_RING_ON;
    if (lines & TIOCM_CAR) *status |= MS_RLSD_ON;
    return 0;
}

DWORD TtyDevice::SetModemLine(int line, bool on) {
    if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line) == 0) return 0;
    // Lowering a line the device does not have is what was asked; raising it cannot be done.
    if ((errno == ENOTTY || errno == EINVAL) && !on) return 0;
    return ERROR_INVALID_PARAMETER;
}

DWORD TtyDevice::ApplyState(const DCB& dcb) {
    const DWORD dtr = dcb.Flags & DCB_DTR_CONTROL_MASK, rts = dcb.Flags & DCB_RTS_CONTROL_MASK;
    // What termios cannot express is refused, as a driver refuses what it cannot do.
    if (dcb.BaudRate == 0 || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY ||
        dcb.StopBits > TWOSTOPBITS)
        return ERROR_INVALID_PARAMETER;
    // The UART sends 1.5 stop bits exactly when it is asked for two with 5-bit characters.
    if ((dcb.StopBits == ONE5STOPBITS) != (dcb.ByteSize == 5 && dcb.StopBits != ONESTOPBIT))
        return ERROR_INVALID_PARAMETER;
    if ((dcb.Flags & DCB_OUTX_DSR_FLOW) || dtr == DCB_DTR_HANDSHAKE || rts == DCB_RTS_TOGGLE ||
        (dcb.Flags & DCB_ABORT_ON_ERROR))
        return ERROR_INVALID_PARAMETER;
    TtyLine line;
    line.speed = dcb.BaudRate;
    line.dataBits = dcb.ByteSize;
    line.twoStopBits = dcb.StopBits != ONESTOPBIT;
    line.parity = dcb.Parity;
    line.rtsCts = (dcb.Flags & DCB_OUTX_CTS_FLOW) || rts == DCB_RTS_HANDSHAKE;
    line.xonOut = dcb.Flags & DCB_OUTX;
    line.xonIn = dcb.Flags & DCB_INX;
    line.xonChar = dcb.XonChar;
    line.xoffChar = dcb.XoffChar;
    TtyLine before;
    if (DWORD code = TtyReadLine(fd_, &before)) return code;
    if (DWORD code = TtyApplyLine(fd_, line, pseudoTerminal_)) return code;
    DWORD code = SetModemLine(TIOCM_DTR, dtr == DCB_DTR_ENABLE);
    if (!code && rts != DCB_RTS_HANDSHAKE) code = SetModemLine(TIOCM_RTS, rts == DCB_RTS_ENABLE);
    if (code) TtyApplyLine(fd_, before, pseudoTerminal_);  // a refused call changes nothing
    return code;
}

}  // namespace

bool TtyIsPseudoTerminal(int fd) {
    struct stat st {};
    // Unix98 pseudo-terminal slaves have the majors 136 to 143.
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 &&
           major(st.st_rdev) <= 143;
}

namespace {

HANDLE OpenTty(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FailWithErrno();
        return INVALID_HANDLE_VALUE;
    }
    DWORD code = 0;
    if (!isatty(fd))
        code = ERROR_INVALID_PARAMETER;
    else if (flock(fd, LOCK_EX | LOCK_NB) < 0)  // also holds against root, unlike TIOCEXCL
        code = ERROR_ACCESS_DENIED;
    else if (ioctl(fd, TIOCEXCL) < 0 || (code = TtyMakeRaw(fd)) != 0)
        code = code ? code : ErrnoToWinError(errno);
    if (code) {
        close(fd);
        SetLastError(code);
        return INVALID_HANDLE_VALUE;
    }
    return RegisterObject(std::make_shared<TtyDevice>(fd));
}

}  // namespace

HANDLE OpenRealDevice(std::string_view name) {
    return OpenTty(DevicePath(name));
}
