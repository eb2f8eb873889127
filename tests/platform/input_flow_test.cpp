// Input flow control done by the device from the fill of its receive queue: the handshake lines,
// XON/XOFF with the limits of the device control block, output held after our XOFF, and input
// ignored while DSR is off.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/comm.h"
#include "platform/last_error.h"
#include "platform/sync_objects.h"
#include "support/virtual_comm.h"

namespace {

constexpr char kXon = 17, kXoff = 19;

class InputFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        device = VirtualComDevice::Register("VFLOW");
        handle = CreateFileA("\\\\.\\VFLOW", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        ov.hEvent = CreateEventA(nullptr, 1, 1, nullptr);
        // A queue of 100 bytes: stop with fewer than 25 free, resume with 25 or fewer in use.
        ASSERT_TRUE(SetupComm(handle, 100, 100));
        // A MAXDWORD interval with zero read totals makes reads return at once with what is
        // queued. The last field caps a write at 100 ms, which the held-output test measures.
        COMMTIMEOUTS t{0xFFFFFFFF, 0, 0, 0, 100};
        ASSERT_TRUE(SetCommTimeouts(handle, &t));
    }
    void TearDown() override {
        CloseHandle(ov.hEvent);
        CloseHandle(handle);
        VirtualComDevice::Unregister("VFLOW");
    }
    // XonLim and XoffLim of 25 against the 100-byte queue from SetUp give the thresholds that
    // every test here counts against.
    void Apply(DWORD flags) {
        DCB d{};
        d.DCBlength = 28;
        d.BaudRate = 9600;
        d.Flags = DCB_BINARY | flags;
        d.XonLim = d.XoffLim = 25;
        d.ByteSize = 8;
        d.XonChar = kXon;
        d.XoffChar = kXoff;
        ASSERT_TRUE(SetCommState(handle, &d));
    }
    // Expects each read to complete at once, and returns how many bytes it took.
    DWORD Read(DWORD count) {
        std::string buffer(count, '\0');
        DWORD n = 0;
        EXPECT_TRUE(ReadFile(handle, buffer.data(), count, &n, &ov));
        return n;
    }
    // The number of queued bytes, from cbInQue; the error bits are not asked for.
    DWORD Queued() {
        COMSTAT status{};
        ClearCommError(handle, nullptr, &status);
        return status.cbInQue;
    }
    std::shared_ptr<VirtualComDevice> device;
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED ov{};
};

}  // namespace

TEST_F(InputFlow, HandshakeLinesFallAsTheQueueFillsAndRiseOnceItHasBeenRead) {
    struct Case {
        DWORD flags;
        FlowLine line;
    } cases[] = {{DCB_RTS_HANDSHAKE, FlowLine::kRts}, {DCB_DTR_HANDSHAKE, FlowLine::kDtr}};
    for (const Case& c : cases) {
        Apply(c.flags);
        EXPECT_TRUE(device->FlowLineOn(c.line)) << "a handshake line starts on";
        device->Feed(std::string(75, 'a'));
        EXPECT_TRUE(device->FlowLineOn(c.line)) << "25 free: not fewer than the limit";
        device->Feed("b");
        EXPECT_FALSE(device->FlowLineOn(c.line)) << "24 free";
        // Leaves 26 in use. That is above XonLim, so the line stays down until reads bring the
        // count to 25.
        Read(50);
        EXPECT_FALSE(device->FlowLineOn(c.line)) << "26 in use";
        Read(1);
        EXPECT_TRUE(device->FlowLineOn(c.line)) << "25 in use";
        // Empties the queue so the next case starts from zero.
        Read(25);
    }
}

TEST_F(InputFlow, XoffGoesOutAsTheQueueFillsAndXonOnceItHasBeenRead) {
    Apply(DCB_INX | DCB_TX_CONTINUE_ON_XOFF);
    // 80 in use leaves 20 free, fewer than 25, so one XOFF goes out.
    device->Feed(std::string(80, 'a'));
    EXPECT_EQ(device->TakeWritten(), std::string(1, kXoff));
    device->Feed("more");
    EXPECT_EQ(device->TakeWritten(), "") << "one XOFF while the sender is stopped";
    // 84 in use minus 60 read leaves 24, at or below 25, so XON follows.
    Read(60);
    EXPECT_EQ(device->TakeWritten(), std::string(1, kXon));
}

TEST_F(InputFlow, OutputWaitsWhileOurXoffStandsUnlessTxContinueOnXoff) {
    Apply(DCB_INX);
    device->Feed(std::string(80, 'a'));
    // Discards the XOFF so the later check sees only what follows it.
    device->TakeWritten();
    DWORD n = 99;
    const auto start = std::chrono::steady_clock::now();
    // Returns TRUE with nothing sent once the 100 ms write timeout runs out while our XOFF stands.
    ASSERT_TRUE(WriteFile(handle, "GET_ALL", 7, &n, &ov));
    EXPECT_EQ(n, 0u) << "held until the write timeout";
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    Read(60);
    ASSERT_TRUE(WriteFile(handle, "GET_ALL", 7, &n, &ov));
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(device->TakeWritten(), std::string(1, kXon) + "GET_ALL");

    Apply(DCB_INX | DCB_TX_CONTINUE_ON_XOFF);
    // The 20 bytes left plus 60 put 80 in use and send XOFF again, yet with TX_CONTINUE_ON_XOFF
    // the write still goes out.
    device->Feed(std::string(60, 'a'));
    ASSERT_TRUE(WriteFile(handle, "GET_ALL", 7, &n, &ov));
    EXPECT_EQ(n, 7u);
}

TEST_F(InputFlow, InputIsIgnoredWhileDsrIsOffWhenDsrSensitive) {
    Apply(DCB_DSR_SENSITIVITY);
    // DSR starts off, so both bytes are dropped, not queued.
    device->Feed("ab");
    EXPECT_EQ(Queued(), 0u);
    device->SetModemLines(MS_DSR_ON);
    device->Feed("cd");
    EXPECT_EQ(Queued(), 2u);
    Apply(0);
    device->SetModemLines(0);
    device->Feed("ef");
    EXPECT_EQ(Queued(), 4u) << "without DSR sensitivity the line's state does not matter";
}
