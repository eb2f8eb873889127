#pragma once
// Inside the platform layer: line settings of a terminal device through termios2, which takes
// any speed (a custom one such as 250000 included). Kept apart because the kernel's termios2
// header cannot be mixed with the C library's <termios.h>.

#include "platform/win_types.h"

struct TtyLine {
    DWORD speed = 9600;
    int dataBits = 8;  // 5..8
    bool twoStopBits = false;
    BYTE parity = 0;  // NOPARITY .. SPACEPARITY
    bool rtsCts = false;
    bool xonOut = false;
    bool xonIn = false;
    char xonChar = 17;
    char xoffChar = 19;
};

// Raw mode with error marking, so the receive path learns of parity and framing errors and
// breaks. Returns 0 or a Windows error code.
DWORD TtyMakeRaw(int fd);
// Applies the line and reads it back: a setting the device did not take fails with
// ERROR_INVALID_PARAMETER and the previous settings are restored.
DWORD TtyApplyLine(int fd, const TtyLine& line);
DWORD TtyReadLine(int fd, TtyLine* line);
DWORD TtyFlush(int fd, bool input, bool output);
DWORD TtyOutputQueue(int fd, DWORD* count);
