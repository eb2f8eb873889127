// The Linux terminal driver: termios2 (any speed, a custom one such as 250000 included), the
// modem-control and counter ioctls, and TIOCMIWAIT for modem-line changes. The kernel's
// termios2 header cannot be mixed with the C library's <termios.h>, so this file keeps to it.

#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/last_error.h"
#include "platform/posix/tty_driver.h"

namespace {

DWORD Errno() {
    return ErrnoToWinError(errno);
}

tcflag_t SizeFlag(int bits) {
    switch (bits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

void Encode(const TtyLine& line, termios2& t) {
    t.c_cflag &= ~(CBAUD | CIBAUD | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT) | CREAD | CLOCAL | SizeFlag(line.dataBits);
    t.c_ispeed = t.c_ospeed = line.speed;
    if (line.twoStopBits) t.c_cflag |= CSTOPB;
    switch (line.parity) {
        case 1:  // odd
            t.c_cflag |= PARENB | PARODD;
            break;
        case 2:  // even
            t.c_cflag |= PARENB;
            break;
        case 3:  // mark
            t.c_cflag |= PARENB | PARODD | CMSPAR;
            break;
        case 4:  // space
            t.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            break;
    }
    if (line.rtsCts) t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (line.xonOut) t.c_iflag |= IXON;
    if (line.xonIn) t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(line.xonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(line.xoffChar);
}

TtyLine Decode(const termios2& t) {
    TtyLine line;
    line.speed = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
        case CS5:
            line.dataBits = 5;
            break;
        case CS6:
            line.dataBits = 6;
            break;
        case CS7:
            line.dataBits = 7;
            break;
        default:
            line.dataBits = 8;
            break;
    }
    line.twoStopBits = t.c_cflag & CSTOPB;
    if (!(t.c_cflag & PARENB))
        line.parity = 0;
    else if (t.c_cflag & CMSPAR)
        line.parity = (t.c_cflag & PARODD) ? 3 : 4;
    else
        line.parity = (t.c_cflag & PARODD) ? 1 : 2;
    line.rtsCts = t.c_cflag & CRTSCTS;
    line.xonOut = t.c_iflag & IXON;
    line.xonIn = t.c_iflag & IXOFF;
    line.xonChar = static_cast<char>(t.c_cc[VSTART]);
    line.xoffChar = static_cast<char>(t.c_cc[VSTOP]);
    return line;
}

// Raw mode with error marking, so the receive path learns of parity and framing errors and
// breaks.
DWORD MakeRaw(int fd) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) < 0) return Errno();
    t.c_iflag = INPCK | PARMRK;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cflag |= CREAD | CLOCAL;
    // With VMIN 1 a non-blocking read says EAGAIN when nothing waits, so 0 means hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (ioctl(fd, TCSETS2, &t) < 0) return Errno();
    return 0;
}

bool IsPtySlave(int fd) {
    struct stat st {};
    // Unix98 pseudo-terminal slaves have the majors 136 to 143.
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 &&
           major(st.st_rdev) <= 143;
}

// A modem wait blocks in the kernel until a line changes; only a signal ends it otherwise. This
// one is caught by a handler that does nothing and is installed without SA_RESTART, so the
// wait returns EINTR.
int WakeSignal() {
    static const int signal = [] {
        const int s = SIGRTMIN + 5;
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
        return s;
    }();
    return signal;
}

class LinuxTty : public TtyDriver {
  public:
    explicit LinuxTty(int fd) : fd_(fd), pseudoTerminal_(IsPtySlave(fd)) {}
    ~LinuxTty() override { close(fd_); }

    int Fd() const override { return fd_; }
    bool IsPseudoTerminal() const override { return pseudoTerminal_; }

    ssize_t Read(BYTE* buffer, std::size_t count) override { return read(fd_, buffer, count); }
    ssize_t Write(const BYTE* data, std::size_t count) override { return write(fd_, data, count); }

    DWORD GetLine(TtyLine* line) override {
        termios2 t{};
        if (ioctl(fd_, TCGETS2, &t) < 0) return Errno();
        *line = Decode(t);
        return 0;
    }
    DWORD SetLine(const TtyLine& line) override {
        termios2 t{};
        if (ioctl(fd_, TCGETS2, &t) < 0) return Errno();
        Encode(line, t);
        return ioctl(fd_, TCSETS2, &t) < 0 ? Errno() : 0;
    }

    DWORD InputWaiting(DWORD* count) override { return CountIoctl(FIONREAD, count); }
    DWORD OutputQueue(DWORD* count) override { return CountIoctl(TIOCOUTQ, count); }
    bool TransmitterEmpty() override {
        unsigned int lsr = 0;
        return ioctl(fd_, TIOCSERGETLSR, &lsr) < 0 || (lsr & TIOCSER_TEMT);
    }
    DWORD Flush(bool input, bool output) override {
        if (!input && !output) return 0;
        int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
        return ioctl(fd_, TCFLSH, which) < 0 ? Errno() : 0;
    }

    DWORD ModemLines(int* lines) override {
        *lines = 0;
        return ioctl(fd_, TIOCMGET, lines) < 0 ? Errno() : 0;
    }
    DWORD SetModemLine(int line, bool on) override {
        return ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line) < 0 ? Errno() : 0;
    }
    DWORD SendFlowChar(bool xon) override {
        return ioctl(fd_, TCXONC, xon ? TCION : TCIOFF) < 0 ? Errno() : 0;
    }

    bool Counters(TtyCounters* counters) override {
        serial_icounter_struct c{};
        if (ioctl(fd_, TIOCGICOUNT, &c) < 0) return false;
        counters->cts = c.cts;
        counters->dsr = c.dsr;
        counters->rng = c.rng;
        counters->dcd = c.dcd;
        counters->frame = c.frame;
        counters->parity = c.parity;
        counters->brk = c.brk;
        counters->overrun = c.overrun;
        counters->bufOverrun = c.buf_overrun;
        return true;
    }

    DWORD WaitModemChange(int lines) override {
        const int wake = WakeSignal();
        {
            std::lock_guard lock(waitMu_);
            if (cancelled_) return ERROR_OPERATION_ABORTED;
            waiter_ = pthread_self();
            waiting_ = true;
        }
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, wake);
        pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
        // A cancel that lands between the check above and the call is caught by the
        // canceller, which keeps signalling until the waiting thread has gone.
        const int result = ioctl(fd_, TIOCMIWAIT, lines);
        const int err = errno;
        std::lock_guard lock(waitMu_);
        waiting_ = false;
        if (cancelled_) return ERROR_OPERATION_ABORTED;
        if (result == 0) return 0;
        if (err == EINTR) return 0;  // another signal: the caller looks at the lines again
        return err == ENOTTY || err == EINVAL ? ERROR_NOT_SUPPORTED : ErrnoToWinError(err);
    }
    void CancelModemWait() override {
        std::lock_guard lock(waitMu_);
        cancelled_ = true;
        if (waiting_) pthread_kill(waiter_, WakeSignal());
    }

  private:
    DWORD CountIoctl(unsigned long request, DWORD* count) {
        int n = 0;
        if (ioctl(fd_, request, &n) < 0) return Errno();
        *count = n < 0 ? 0 : static_cast<DWORD>(n);
        return 0;
    }

    int fd_;
    bool pseudoTerminal_;
    std::mutex waitMu_;
    bool cancelled_ = false;
    bool waiting_ = false;
    pthread_t waiter_{};
};

}  // namespace

std::unique_ptr<TtyDriver> OpenTtyDriver(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FailWithErrno();
        return nullptr;
    }
    DWORD code = 0;
    if (!isatty(fd))
        code = ERROR_INVALID_PARAMETER;
    else if (flock(fd, LOCK_EX | LOCK_NB) < 0)  // also holds against root, unlike TIOCEXCL
        code = ERROR_ACCESS_DENIED;
    else if (ioctl(fd, TIOCEXCL) < 0 || (code = MakeRaw(fd)) != 0)
        code = code ? code : Errno();
    if (code) {
        close(fd);
        SetLastError(code);
        return nullptr;
    }
    return std::make_unique<LinuxTty>(fd);
}
