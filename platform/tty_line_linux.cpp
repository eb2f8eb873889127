/*
 * Maps TtyLine's Windows-style line settings onto a termios2 structure and back, using the TCGETS2
 * and TCSETS2 ioctls. Encode changes only the speed, framing, parity and flow-control bits of a
 * structure read from the device, so the other settings survive. TtyApplyLine reads the result
 * back and restores the earlier settings when the driver dropped any part of it. Failures are
 * reported as the Windows code for errno.
 */
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/comm.h"
#include "platform/last_error.h"
#include "platform/tty_line.h"

namespace {

// Must run straight after the failing ioctl, before anything else can change errno.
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
        // Any other count, out-of-range ones included, becomes eight bits.
        default:
            return CS8;
    }
}

void Encode(const TtyLine& line, termios2& t) {
    t.c_cflag &= ~(CBAUD | CIBAUD | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    // BOTHER for output, and shifted by IBSHIFT for input, makes the kernel take c_ospeed and
    // c_ispeed as plain numbers, so 250000 is set as it stands. CREAD enables the receiver and
    // CLOCAL ignores the modem lines.
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT) | CREAD | CLOCAL | SizeFlag(line.dataBits);
    t.c_ispeed = t.c_ospeed = line.speed;
    if (line.twoStopBits) t.c_cflag |= CSTOPB;
    switch (line.parity) {
        case ODDPARITY:
            t.c_cflag |= PARENB | PARODD;
            break;
        case EVENPARITY:
            t.c_cflag |= PARENB;
            break;
        // Mark parity sends a parity bit that is always 1, space parity one that is always 0;
        // CMSPAR with PARODD selects mark.
        case MARKPARITY:
            t.c_cflag |= PARENB | PARODD | CMSPAR;
            break;
        case SPACEPARITY:
            t.c_cflag |= PARENB | CMSPAR;
            break;
        // NOPARITY or any unknown value leaves PARENB clear.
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

constexpr tcflag_t kLineFlags = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS;

}  // namespace

DWORD TtyMakeRaw(int fd) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) < 0) return Errno();
    // Only parity checking and marking stay on input. A byte with a parity or framing error
    // arrives as \377 \0 byte, a break as \377 \0 \0, and a real \377 as \377 \377.
    t.c_iflag = INPCK | PARMRK;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cflag |= CREAD | CLOCAL;
    // VMIN and VTIME at 0 make read return at once with whatever is buffered, possibly nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (ioctl(fd, TCSETS2, &t) < 0) return Errno();
    return 0;
}

DWORD TtyApplyLine(int fd, const TtyLine& line) {
    termios2 before{};
    if (ioctl(fd, TCGETS2, &before) < 0) return Errno();
    // Starting from the current settings keeps every bit that Encode does not touch.
    termios2 wanted = before;
    Encode(line, wanted);
    if (ioctl(fd, TCSETS2, &wanted) < 0) return Errno();
    termios2 got{};
    if (ioctl(fd, TCGETS2, &got) < 0) return Errno();
    // The kernel quietly keeps what a driver cannot do; compare, and refuse like Windows does.
    bool taken = (got.c_cflag & kLineFlags) == (wanted.c_cflag & kLineFlags) &&
                 got.c_ospeed == wanted.c_ospeed &&
                 (got.c_iflag & (IXON | IXOFF)) == (wanted.c_iflag & (IXON | IXOFF));
    if (!taken) {
        // Puts the earlier settings back before refusing.
        ioctl(fd, TCSETS2, &before);
        return ERROR_INVALID_PARAMETER;
    }
    return 0;
}

DWORD TtyReadLine(int fd, TtyLine* line) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) < 0) return Errno();
    // Only the output speed is reported.
    line->speed = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
        case CS5:
            line->dataBits = 5;
            break;
        case CS6:
            line->dataBits = 6;
            break;
        case CS7:
            line->dataBits = 7;
            break;
        default:
            line->dataBits = 8;
            break;
    }
    line->twoStopBits = t.c_cflag & CSTOPB;
    // Decodes parity the way Encode writes it: CMSPAR with PARODD is mark, CMSPAR alone is space.
    if (!(t.c_cflag & PARENB))
        line->parity = NOPARITY;
    else if (t.c_cflag & CMSPAR)
        line->parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        line->parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    line->rtsCts = t.c_cflag & CRTSCTS;
    line->xonOut = t.c_iflag & IXON;
    line->xonIn = t.c_iflag & IXOFF;
    line->xonChar = static_cast<char>(t.c_cc[VSTART]);
    line->xoffChar = static_cast<char>(t.c_cc[VSTOP]);
    return 0;
}

DWORD TtyFlush(int fd, bool input, bool output) {
    int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    // Asking for neither direction does nothing and succeeds.
    if (!input && !output) return 0;
    if (ioctl(fd, TCFLSH, which) < 0) return Errno();
    return 0;
}

DWORD TtyOutputQueue(int fd, DWORD* count) {
    int n = 0;
    // TIOCOUTQ gives the bytes still waiting to be sent; a negative count is reported as 0.
    if (ioctl(fd, TIOCOUTQ, &n) < 0) return Errno();
    *count = n < 0 ? 0 : static_cast<DWORD>(n);
    return 0;
}
