#pragma once
// Serial communication devices, shaped like the Windows communications interface: open by name,
// device control block, timeouts, queues, errors, modem status, overlapped read, write and
// comm-event wait. On Windows these are the system's own calls. The POSIX backend runs real
// devices and pseudo-terminals on termios; a device registered under a name
// (platform/named_devices.h), such as a test's, is opened instead. There, reads and writes
// complete before the call returns (the record's event is signalled and GetOverlappedResult
// gives the count); a comm-event wait stays pending until an event in the mask occurs, and the
// thread waiting on its event watches the device meanwhile.
//
// Both backends also give the two steps below that Windows has no single call for.

#include "platform/rx_block.h"
#include "platform/win_types.h"

#if !defined(_WIN32)

// CreateFileA arguments the port uses.
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;

// Opens "\\.\" + a port name: "/..." is a path, "COMn" is /dev/ttyS<n-1>, any other name lies
// under /dev/. Opening is exclusive: a second opener fails with ERROR_ACCESS_DENIED.
HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, void* security,
                   DWORD disposition, DWORD flags, HANDLE templateFile);

// What the length field of a device control block always holds: the block's size on Windows.
inline constexpr DWORD kDcbLength = 28;

struct DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD Flags;  // fBinary 0x1 .. fAbortOnError 0x4000, see the DCB_ constants
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
};
inline constexpr BYTE NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4;
inline constexpr BYTE ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2;

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};

struct COMSTAT {
    DWORD Flags;
    DWORD cbInQue;
    DWORD cbOutQue;
};

// Error word bits.
inline constexpr DWORD CE_RXOVER = 0x0001, CE_OVERRUN = 0x0002, CE_RXPARITY = 0x0004,
                       CE_FRAME = 0x0008, CE_BREAK = 0x0010, CE_TXFULL = 0x0100, CE_IOE = 0x0400,
                       CE_MODE = 0x8000;
// Comm event mask bits.
inline constexpr DWORD EV_RXCHAR = 0x0001, EV_RXFLAG = 0x0002, EV_TXEMPTY = 0x0004, EV_CTS = 0x0008,
                       EV_DSR = 0x0010, EV_RLSD = 0x0020, EV_BREAK = 0x0040, EV_ERR = 0x0080,
                       EV_RING = 0x0100, EV_RX80FULL = 0x0400;
// Modem status bits.
inline constexpr DWORD MS_CTS_ON = 0x10, MS_DSR_ON = 0x20, MS_RING_ON = 0x40, MS_RLSD_ON = 0x80;
// Purge flags.
inline constexpr DWORD PURGE_TXABORT = 0x1, PURGE_RXABORT = 0x2, PURGE_TXCLEAR = 0x4,
                       PURGE_RXCLEAR = 0x8;

BOOL SetupComm(HANDLE device, DWORD inQueue, DWORD outQueue);
BOOL SetCommState(HANDLE device, const DCB* dcb);
BOOL GetCommState(HANDLE device, DCB* dcb);
BOOL SetCommTimeouts(HANDLE device, const COMMTIMEOUTS* timeouts);
BOOL GetCommTimeouts(HANDLE device, COMMTIMEOUTS* timeouts);
BOOL ClearCommError(HANDLE device, DWORD* errors, COMSTAT* status);
BOOL GetCommModemStatus(HANDLE device, DWORD* status);
BOOL PurgeComm(HANDLE device, DWORD flags);
BOOL SetCommMask(HANDLE device, DWORD mask);
BOOL GetCommMask(HANDLE device, DWORD* mask);
BOOL WaitCommEvent(HANDLE device, DWORD* mask, OVERLAPPED* overlapped);

BOOL ReadFile(HANDLE device, void* buffer, DWORD count, DWORD* transferred, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE device, const void* buffer, DWORD count, DWORD* transferred,
               OVERLAPPED* overlapped);
BOOL GetOverlappedResult(HANDLE device, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait);

#else

inline constexpr DWORD kDcbLength = sizeof(DCB);

#endif

// The flag word of a device control block (Windows keeps it as bit fields: fBinary is bit 0,
// fAbortOnError bit 14).
inline constexpr DWORD DCB_BINARY = 0x0001;
inline constexpr DWORD DCB_PARITY = 0x0002;
inline constexpr DWORD DCB_OUTX_CTS_FLOW = 0x0004;
inline constexpr DWORD DCB_OUTX_DSR_FLOW = 0x0008;
inline constexpr DWORD DCB_DTR_CONTROL_MASK = 0x0030;
inline constexpr DWORD DCB_DTR_ENABLE = 0x0010;
inline constexpr DWORD DCB_DTR_HANDSHAKE = 0x0020;
inline constexpr DWORD DCB_DSR_SENSITIVITY = 0x0040;
inline constexpr DWORD DCB_TX_CONTINUE_ON_XOFF = 0x0080;
inline constexpr DWORD DCB_OUTX = 0x0100;
inline constexpr DWORD DCB_INX = 0x0200;
inline constexpr DWORD DCB_ERROR_CHAR = 0x0400;
inline constexpr DWORD DCB_NULL = 0x0800;
inline constexpr DWORD DCB_RTS_CONTROL_MASK = 0x3000;
inline constexpr DWORD DCB_RTS_ENABLE = 0x1000;
inline constexpr DWORD DCB_RTS_HANDSHAKE = 0x2000;
inline constexpr DWORD DCB_RTS_TOGGLE = 0x3000;
inline constexpr DWORD DCB_ABORT_ON_ERROR = 0x4000;

DWORD DcbFlags(const DCB& dcb);
void SetDcbFlags(DCB& dcb, DWORD flags);

// Takes every byte the receive queue holds, with what the device holds behind a full queue,
// into `bytes` (which then holds exactly them) without waiting, whatever the read timeouts say,
// and clears the line-error flags as ClearCommError does: one locked step where a receive path
// would call ClearCommError and then ReadFile with a request of its own. The bytes are copied
// once, from the device: on Windows ReadFile fills `bytes`; on POSIX the queue's block, filled
// by reads straight into its free tail, is swapped with `bytes`, whose storage the queue keeps.
BOOL TakeReceivedBytes(HANDLE device, RxBlock& bytes);
// Waits until the output written has left the device (FlushFileBuffers, which on Windows may
// wait for ever). The wait is bounded: by the write timeout of what is still queued, or,
// without one, by the time it needs on the line and a second more; past the bound it fails
// with ERROR_SEM_TIMEOUT.
BOOL DrainOutput(HANDLE device);
