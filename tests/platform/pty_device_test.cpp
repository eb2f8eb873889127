// The POSIX backend on a real pseudo-terminal.

#include <asm/termbits.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <thread>

#include "platform/comm.h"
#include "platform/last_error.h"
#include "platform/sync_objects.h"
#include "support/pty_pair.h"

namespace {

HANDLE Open(const std::string& name) {
    return CreateFileA(("\\\\.\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
}

// Only the fields these tests vary are set; everything else stays zero.
DCB Dcb(DWORD baud, BYTE bits, BYTE parity, BYTE stop, DWORD flags = DCB_BINARY) {
    DCB d{};
    d.DCBlength = 28;
    d.BaudRate = baud;
    d.Flags = flags;
    d.ByteSize = bits;
    d.Parity = parity;
    d.StopBits = stop;
    d.XonChar = 17;
    d.XoffChar = 19;
    return d;
}

// The slave's termios, read through the master (a pty master reports its slave's settings).
termios2 LineOf(const PtyPair& pty) {
    termios2 t{};
    // TCGETS2 reports the speed as a plain number in c_ospeed, so speeds without a Bxxx constant,
    // such as 250000, can be compared directly.
    ioctl(pty.Master(), TCGETS2, &t);
    return t;
}

class PtyDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        handle = Open(pty.Path());
        ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
    }
    void TearDown() override {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    PtyPair pty;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

}  // namespace

TEST_F(PtyDevice, LineSettingsReachTheDevice) {
    struct Case {
        DCB dcb;
        tcflag_t size;
        bool parenb, parodd, cmspar, cstopb, crtscts;
    } cases[] = {
        {Dcb(250000, 8, NOPARITY, ONESTOPBIT), CS8, false, false, false, false, false},
        {Dcb(9600, 7, EVENPARITY, TWOSTOPBITS), CS7, true, false, false, true, false},
        {Dcb(19200, 6, ODDPARITY, ONESTOPBIT), CS6, true, true, false, false, false},
        {Dcb(115200, 8, MARKPARITY, ONESTOPBIT, DCB_BINARY | DCB_OUTX_CTS_FLOW | DCB_RTS_HANDSHAKE),
         CS8, true, true, true, false, true},
        {Dcb(1200, 5, SPACEPARITY, ONE5STOPBITS), CS5, true, false, true, true, false},
    };
    // Mark parity must come out as PARODD with CMSPAR, and space parity as CMSPAR alone. 1.5 stop
    // bits at 5 bits set CSTOPB, and CTS output flow with RTS handshake gives CRTSCTS.
    for (const auto& c : cases) {
        ASSERT_TRUE(SetCommState(handle, &c.dcb)) << c.dcb.BaudRate << " " << GetLastError();
        termios2 t = LineOf(pty);
        EXPECT_EQ(t.c_ospeed, c.dcb.BaudRate);
        (void)c.size;  // a pseudo-terminal keeps 8 bits without parity whatever it is told
        (void)c.parenb;
        EXPECT_EQ(bool(t.c_cflag & PARODD), c.parodd);
        EXPECT_EQ(bool(t.c_cflag & CMSPAR), c.cmspar);
        EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.cstopb);
        EXPECT_EQ(bool(t.c_cflag & CRTSCTS), c.crtscts);
    }
    // Software flow in both directions with non-default characters, to see that they land in
    // VSTART and VSTOP.
    DCB soft = Dcb(9600, 8, NOPARITY, ONESTOPBIT, DCB_BINARY | DCB_OUTX | DCB_INX);
    soft.XonChar = 'q';
    soft.XoffChar = 's';
    ASSERT_TRUE(SetCommState(handle, &soft));
    termios2 t = LineOf(pty);
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_FALSE(t.c_iflag & IXOFF)
        << "XOFF on input is sent by the queue's limits, not the driver's";
    EXPECT_EQ(t.c_cc[VSTART], 'q');
    EXPECT_EQ(t.c_cc[VSTOP], 's');
}

TEST_F(PtyDevice, SettingsLinuxCannotDoAreRefusedAndLeaveTheLineAsItWas) {
    // A known good speed comes first, so the final check shows that no refused setting changed it.
    DCB good = Dcb(4800, 8, NOPARITY, ONESTOPBIT);
    ASSERT_TRUE(SetCommState(handle, &good));
    DCB bad[] = {
        Dcb(9600, 8, NOPARITY, ONE5STOPBITS),  // 1.5 stop bits need 5-bit characters
        Dcb(9600, 5, NOPARITY, TWOSTOPBITS),   // and 5-bit characters cannot have 2
        Dcb(9600, 4, NOPARITY, ONESTOPBIT),
        Dcb(9600, 8, NOPARITY, ONESTOPBIT, DCB_BINARY | DCB_OUTX_DSR_FLOW),
        Dcb(9600, 8, NOPARITY, ONESTOPBIT, DCB_BINARY | DCB_OUTX_CTS_FLOW),  // without the RTS half
        Dcb(9600, 8, NOPARITY, ONESTOPBIT, DCB_BINARY | DCB_DTR_HANDSHAKE),  // a pty has no DTR
        Dcb(9600, 8, NOPARITY, ONESTOPBIT, DCB_BINARY | DCB_RTS_TOGGLE),
        Dcb(9600, 8, NOPARITY, ONESTOPBIT, DCB_BINARY | DCB_DTR_ENABLE),  // a pty has no DTR
        Dcb(0, 8, NOPARITY, ONESTOPBIT),
    };
    // Every refusal reports ERROR_INVALID_PARAMETER, whatever part of the DCB is at fault.
    for (const auto& d : bad) {
        EXPECT_FALSE(SetCommState(handle, &d));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // Still the 4800 set before, after all nine refusals.
    EXPECT_EQ(LineOf(pty).c_ospeed, 4800u);
}

TEST_F(PtyDevice, OpeningIsExclusiveAndMissingDevicesReportNotFound) {
    // The fixture's handle still holds the pty, so this second open meets the exclusive lock.
    EXPECT_EQ(Open(pty.Path()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Open("/dev/no-such-serial-device"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    CloseHandle(handle);
    // Reassigned so that TearDown closes this handle, not the one already closed.
    handle = Open(pty.Path());
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << "closing releases the device";
}

TEST_F(PtyDevice, WritesReachTheMasterAndReadsReturnWhatWaits) {
    HANDLE event = CreateEventA(nullptr, 1, 1, nullptr);
    OVERLAPPED ov{};
    ov.hEvent = event;
    // Primed with 99 so that a write which left the count alone would show.
    DWORD n = 99;
    // Completes at once: TRUE and the count, with no pending state to collect.
    ASSERT_TRUE(WriteFile(handle, "GET_ALL", 7, &n, &ov));
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(pty.Read(7), "GET_ALL");

    // A MAXDWORD interval with zero read totals means a read takes what is queued and returns.
    // Writes get 100 ms per byte plus 1000 ms.
    COMMTIMEOUTS immediate{0xFFFFFFFF, 0, 0, 100, 1000};
    ASSERT_TRUE(SetCommTimeouts(handle, &immediate));
    char buffer[64];
    ASSERT_TRUE(ReadFile(handle, buffer, sizeof buffer, &n, &ov));
    EXPECT_EQ(n, 0u) << "nothing waits: the read returns at once";

    // Bytes pass unchanged both ways: no CR or LF translation, no flow-control characters taken
    // out, no break or parity handling by the terminal.
    const std::string raw("<a\0\xFF\r\n\r\x11\x13\x03\x7F>", 12);
    // The explicit length of 12 keeps the embedded NUL. The bytes include CR, LF, XON, XOFF,
    // Ctrl-C, DEL and 0xFF, any of which a terminal's input or output processing could alter.
    pty.Write(raw);
    DWORD errors;
    COMSTAT stat{};
    // Up to 500 polls, 2 ms apart, give the bytes about a second to cross the pty before the
    // single read.
    for (int i = 0; i < 500 && stat.cbInQue < raw.size(); ++i) {
        ClearCommError(handle, &errors, &stat);
        if (stat.cbInQue < raw.size()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(stat.cbInQue, raw.size());
    ASSERT_TRUE(ReadFile(handle, buffer, sizeof buffer, &n, &ov));
    EXPECT_EQ(std::string(buffer, n), raw);
    ASSERT_TRUE(WriteFile(handle, raw.data(), static_cast<DWORD>(raw.size()), &n, &ov));
    EXPECT_EQ(pty.Read(raw.size()), raw);
    CloseHandle(event);
}

TEST_F(PtyDevice, BytesTheTerminalHoldsBehindAFullQueueCountAndOneReadTakesThemAll) {
    ASSERT_TRUE(SetupComm(handle, 16, 16));
    COMMTIMEOUTS immediate{0xFFFFFFFF, 0, 0, 100, 1000};
    ASSERT_TRUE(SetCommTimeouts(handle, &immediate));
    std::string sent;
    // 300 bytes cycling through 64 characters from '0', so that misordering and loss would both
    // show.
    for (int i = 0; i < 300; ++i) sent += static_cast<char>('0' + i % 64);
    pty.Write(sent);
    DWORD errors = 0;
    COMSTAT stat{};
    // Waits until all 300 are counted, though SetupComm allowed only 16.
    for (int i = 0; i < 500 && stat.cbInQue < sent.size(); ++i) {
        ASSERT_TRUE(ClearCommError(handle, &errors, &stat));
        if (stat.cbInQue < sent.size()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(stat.cbInQue, sent.size()) << "the queue holds 16; the terminal holds the rest";
    EXPECT_EQ(errors, 0u) << "nothing was lost, so no overflow";

    HANDLE event = CreateEventA(nullptr, 1, 1, nullptr);
    OVERLAPPED ov{};
    ov.hEvent = event;
    char buffer[512];
    DWORD n = 0;
    // A 512-byte buffer takes all 300 in one call, including the ones the terminal held.
    ASSERT_TRUE(ReadFile(handle, buffer, sizeof buffer, &n, &ov));
    EXPECT_EQ(std::string(buffer, n), sent);
    ASSERT_TRUE(ClearCommError(handle, &errors, &stat));
    EXPECT_EQ(stat.cbInQue, 0u);
    CloseHandle(event);
}

TEST_F(PtyDevice, CommEventWaitCompletesWhenBytesArriveAndFailsForGoodWhenTheDeviceGoes) {
    ASSERT_TRUE(SetCommMask(handle, EV_RXCHAR | EV_TXEMPTY));
    // Never signalled. It sits at index 0 so that WAIT_OBJECT_0 + 1 identifies the wait's own
    // event.
    HANDLE stop = CreateEventA(nullptr, 1, 0, nullptr);
    OVERLAPPED ov{};
    // Manual-reset and created signalled, so only a pending WaitCommEvent resetting it keeps the
    // later waits from returning at once.
    ov.hEvent = CreateEventA(nullptr, 1, 1, nullptr);
    HANDLE handles[2] = {stop, ov.hEvent};
    DWORD mask = 0, n = 0;
    EXPECT_FALSE(WaitCommEvent(handle, &mask, &ov));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    // Polling a pending wait reports ERROR_IO_INCOMPLETE and leaves it running.
    EXPECT_FALSE(GetOverlappedResult(handle, &ov, &n, 0));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    std::thread writer([&] { pty.Write("x"); });
    EXPECT_EQ(WaitForMultipleObjects(2, handles, 0, INFINITE), WAIT_OBJECT_0 + 1);
    writer.join();
    ASSERT_TRUE(GetOverlappedResult(handle, &ov, &n, 0));
    // EV_TXEMPTY is in the mask but nothing was written, so only the received byte is reported.
    EXPECT_EQ(mask, EV_RXCHAR);

    // Bytes already seen raise nothing again: the next wait stays pending.
    EXPECT_FALSE(WaitCommEvent(handle, &mask, &ov));
    EXPECT_EQ(WaitForMultipleObjects(2, handles, 0, 50), WAIT_TIMEOUT);

    // Closing the master makes the device vanish under the pending wait.
    pty.CloseMaster();
    EXPECT_EQ(WaitForMultipleObjects(2, handles, 0, INFINITE), WAIT_OBJECT_0 + 1);
    EXPECT_FALSE(GetOverlappedResult(handle, &ov, &n, 0));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_FALSE(WaitCommEvent(handle, &mask, &ov));
    EXPECT_EQ(WaitForMultipleObjects(2, handles, 0, INFINITE), WAIT_FAILED)
        << "a wait on a vanished device fails at once instead of blocking or spinning";
    // Purging still succeeds on the vanished device.
    EXPECT_TRUE(PurgeComm(handle, PURGE_TXABORT | PURGE_RXABORT));
    CloseHandle(ov.hEvent);
    CloseHandle(stop);
}

TEST_F(PtyDevice, BytesOfOneArrivalCompleteOneWaitWithAllTheirEvents) {
    // DCB_NULL drops received NULs, and EvtChar '>' raises EV_RXFLAG.
    DCB dcb = Dcb(115200, 8, NOPARITY, ONESTOPBIT, DCB_BINARY | DCB_NULL);
    dcb.EvtChar = '>';
    ASSERT_TRUE(SetCommState(handle, &dcb));
    ASSERT_TRUE(SetCommMask(handle, EV_RXCHAR | EV_RXFLAG));
    HANDLE stop = CreateEventA(nullptr, 1, 0, nullptr);
    OVERLAPPED ov{};
    ov.hEvent = CreateEventA(nullptr, 1, 1, nullptr);
    HANDLE handles[2] = {stop, ov.hEvent};
    DWORD mask = 0, n = 0;
    EXPECT_FALSE(WaitCommEvent(handle, &mask, &ov));
    // One write of five bytes, the NUL among them, so they arrive together.
    pty.Write(std::string("<a\0b>", 5));
    EXPECT_EQ(WaitForMultipleObjects(2, handles, 0, INFINITE), WAIT_OBJECT_0 + 1);
    ASSERT_TRUE(GetOverlappedResult(handle, &ov, &n, 0));
    EXPECT_EQ(mask, DWORD(EV_RXCHAR | EV_RXFLAG)) << "the event character is in the same arrival";

    // Nothing of that arrival is left latched to complete a second wait.
    EXPECT_FALSE(WaitCommEvent(handle, &mask, &ov));
    EXPECT_EQ(WaitForMultipleObjects(2, handles, 0, 50), WAIT_TIMEOUT);

    COMMTIMEOUTS immediate{0xFFFFFFFF, 0, 0, 100, 1000};
    ASSERT_TRUE(SetCommTimeouts(handle, &immediate));
    HANDLE readEvent = CreateEventA(nullptr, 1, 1, nullptr);
    OVERLAPPED readOv{};
    readOv.hEvent = readEvent;
    char buffer[16];
    // Five bytes were written and four come back.
    ASSERT_TRUE(ReadFile(handle, buffer, sizeof buffer, &n, &readOv));
    EXPECT_EQ(std::string(buffer, n), "<ab>") << "NUL discarded within the run";
    CloseHandle(readEvent);
    CloseHandle(ov.hEvent);
    CloseHandle(stop);
}
