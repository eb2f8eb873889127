#pragma once
// Inside the platform layer: one open terminal device as its kernel driver offers it. The
// terminal backend of the communication devices (tty_device.h) works only through this
// interface. The Linux driver is a thin layer of system calls; a test can put a driver of its
// own in its place that behaves as a particular piece of hardware does: a USB adapter that
// rounds the speed, a UART whose error counters run from before our open, modem lines that
// change.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win_types.h"

// The line settings termios can express.
struct TtyLine {
    DWORD speed = 9600;
    int dataBits = 8;  // 5..8
    bool twoStopBits = false;
    BYTE parity = 0;  // NOPARITY .. SPACEPARITY
    bool rtsCts = false;
    bool xonOut = false;  // output stops on XOFF
    bool xonIn = false;   // the driver sends XOFF when its own buffer fills
    char xonChar = 17;
    char xoffChar = 19;

    bool operator==(const TtyLine&) const = default;
};

// The driver's interrupt counters. They count from the device's registration, not from any
// open, so only their changes mean anything to one user of the device.
struct TtyCounters {
    std::uint32_t cts = 0, dsr = 0, rng = 0, dcd = 0;
    std::uint32_t frame = 0, parity = 0, brk = 0;
    std::uint32_t overrun = 0;     // the UART's receiver overran
    std::uint32_t bufOverrun = 0;  // the kernel's buffer had no room

    bool operator==(const TtyCounters&) const = default;
};

// Modem-control line bits, as the kernel numbers them (TIOCM_*).
inline constexpr int kTtyDtr = 0x002, kTtyRts = 0x004, kTtyCts = 0x020, kTtyCar = 0x040,
                     kTtyRng = 0x080, kTtyDsr = 0x100;

// Every call returns 0 or a Windows error code, except Read and Write, which return what the
// system calls return (errno set on -1).
class TtyDriver {
  public:
    virtual ~TtyDriver() = default;

    // Readable when input waits; writable when output can be queued.
    virtual int Fd() const = 0;
    // A pseudo-terminal carries bytes, not a line: it has no speed, parity or modem lines.
    virtual bool IsPseudoTerminal() const = 0;

    virtual ssize_t Read(BYTE* buffer, std::size_t count) = 0;
    virtual ssize_t Write(const BYTE* data, std::size_t count) = 0;

    virtual DWORD GetLine(TtyLine* line) = 0;
    virtual DWORD SetLine(const TtyLine& line) = 0;

    // Bytes in the driver waiting to be read (counted before error marks are undone), and bytes
    // queued for sending.
    virtual DWORD InputWaiting(DWORD* count) = 0;
    virtual DWORD OutputQueue(DWORD* count) = 0;
    // True when the transmitter has sent its last bit; drivers that cannot tell say true.
    virtual bool TransmitterEmpty() = 0;
    virtual DWORD Flush(bool input, bool output) = 0;

    virtual DWORD ModemLines(int* lines) = 0;
    virtual DWORD SetModemLine(int line, bool on) = 0;
    // Sends the XON (or XOFF) character ahead of queued output.
    virtual DWORD SendFlowChar(bool xon) = 0;

    // False when the driver keeps no counters.
    virtual bool Counters(TtyCounters* counters) = 0;
    // Blocks until a modem line among `lines` changes: 0, ERROR_NOT_SUPPORTED where the
    // driver cannot wait for that, ERROR_OPERATION_ABORTED after CancelModemWait, or another
    // error (the device has gone).
    virtual DWORD WaitModemChange(int lines) = 0;
    // Makes a WaitModemChange running on another thread return; safe to call at any time.
    virtual void CancelModemWait() = 0;
};

// Opens a terminal device exclusively, in raw mode with marked line errors; null with the last
// error set when it cannot.
std::unique_ptr<TtyDriver> OpenTtyDriver(const std::string& path);
