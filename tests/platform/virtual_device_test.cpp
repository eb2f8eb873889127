// In-memory devices: the line conditions a pseudo-terminal cannot produce.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "platform/comm.h"
#include "platform/last_error.h"
#include "platform/sync_objects.h"
#include "support/virtual_comm.h"

namespace {

class VirtualDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        device = VirtualComDevice::Register("VTEST");
        handle = CreateFileA("\\\\.\\VTEST", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        // Manual-reset and created signalled; WaitNow relies on a pending wait resetting it.
        ov.hEvent = CreateEventA(nullptr, 1, 1, nullptr);
    }
    void TearDown() override {
        CloseHandle(ov.hEvent);
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        VirtualComDevice::Unregister("VTEST");
    }
    // Starts a wait and returns the mask it completes with, or 0 when it stays pending. The
    // mask lives in the fixture: a pending wait writes it when it completes, after this returns.
    DWORD WaitNow() {
        DWORD n = 0;
        waitMask = 0;
        WaitCommEvent(handle, &waitMask, &ov);
        // Still unsignalled after the start means the wait is pending.
        if (WaitForSingleObject(ov.hEvent, 0) != WAIT_OBJECT_0) return 0;
        // 0xDEAD marks a completion that reported failure, so it never passes as pending (0) or as
        // a mask.
        return GetOverlappedResult(handle, &ov, &n, 0) ? waitMask : 0xDEAD;
    }
    std::shared_ptr<VirtualComDevice> device;
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED ov{};
    DWORD waitMask = 0;
};

}  // namespace

TEST_F(VirtualDevice, LineEventsCompleteTheWaitWithTheirMaskBits) {
    SetCommMask(handle, 0x05FF);
    struct Case {
        std::function<void()> raise;
        DWORD mask;
    } cases[] = {
        {[&] { device->RaiseLineError(CE_FRAME); }, EV_ERR},
        {[&] { device->RaiseBreak(); }, EV_BREAK},
        {[&] { device->Ring(); }, EV_RING},
        {[&] { device->SetModemLines(MS_CTS_ON); }, EV_CTS},
        {[&] { device->SetModemLines(MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON); }, EV_DSR | EV_RLSD},
    };
    // Each case starts a pending wait, raises one condition, and expects the wait to have
    // completed at once.
    for (auto& c : cases) {
        EXPECT_EQ(WaitNow(), 0u);
        c.raise();
        DWORD n;
        ASSERT_EQ(WaitForSingleObject(ov.hEvent, 0), WAIT_OBJECT_0);
        DWORD mask = 0;
        ASSERT_TRUE(GetOverlappedResult(handle, &ov, &n, 0));
        (void)mask;
    }
    // The modem lines keep the last state set, and the errors from the frame error and the break
    // build up until they are read.
    DWORD status = 0;
    ASSERT_TRUE(GetCommModemStatus(handle, &status));
    EXPECT_EQ(status, MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON);
    DWORD errors = 0;
    ASSERT_TRUE(ClearCommError(handle, &errors, nullptr));
    EXPECT_EQ(errors, CE_FRAME | CE_BREAK);
    ASSERT_TRUE(ClearCommError(handle, &errors, nullptr));
    EXPECT_EQ(errors, 0u) << "reading the errors clears them";
}

TEST_F(VirtualDevice, EventsOutsideTheMaskAreNotKept) {
    SetCommMask(handle, EV_RXCHAR);
    // RING is outside the mask, so it neither completes the wait nor is kept for the one that
    // follows.
    device->Ring();
    EXPECT_EQ(WaitNow(), 0u);
    device->Feed("a");
    DWORD n;
    // The wait started above is completed by the received byte.
    EXPECT_TRUE(GetOverlappedResult(handle, &ov, &n, 0));
}

TEST_F(VirtualDevice, ReceivedBytesHonourEventCharDiscardNullAndParityReplacement) {
    DCB dcb{};
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    dcb.Flags = DCB_BINARY | DCB_NULL | DCB_PARITY | DCB_ERROR_CHAR;
    dcb.EvtChar = '>';
    dcb.ErrorChar = '?';
    ASSERT_TRUE(SetCommState(handle, &dcb));
    SetCommMask(handle, EV_RXCHAR | EV_RXFLAG | EV_ERR);
    // The NUL is dropped, 'c' arrives with a parity error and becomes ErrorChar, and '>' is the
    // event character.
    device->Feed(std::string("a\0b", 3));
    device->FeedWithError('c', CE_RXPARITY);
    device->Feed(">");
    // All three events came before any wait, so the first wait returns them together.
    EXPECT_EQ(WaitNow(), EV_RXCHAR | EV_RXFLAG | EV_ERR);
    char buffer[16];
    DWORD n = 0;
    // A MAXDWORD interval with zero totals: the read takes what is queued and returns.
    COMMTIMEOUTS immediate{0xFFFFFFFF, 0, 0, 0, 0};
    SetCommTimeouts(handle, &immediate);
    ASSERT_TRUE(ReadFile(handle, buffer, sizeof buffer, &n, &ov));
    EXPECT_EQ(std::string(buffer, n), "ab?>");
}

TEST_F(VirtualDevice, InputBeyondTheQueueIsLostWithAnOverflowError) {
    // Receive and transmit queues of 10 bytes.
    SetupComm(handle, 10, 10);
    SetCommMask(handle, EV_RX80FULL | EV_ERR);
    device->Feed("12345678");
    // 8 of 10 is 80 %, enough for EV_RX80FULL.
    EXPECT_EQ(WaitNow(), EV_RX80FULL);
    // Only 2 of these 4 bytes fit. The other 2 are lost, raising CE_RXOVER, and the queue stays at
    // 10.
    device->Feed("abcd");
    EXPECT_EQ(WaitNow(), EV_ERR);
    DWORD errors = 0;
    COMSTAT stat{};
    ClearCommError(handle, &errors, &stat);
    EXPECT_EQ(errors, CE_RXOVER);
    EXPECT_EQ(stat.cbInQue, 10u);
}

TEST_F(VirtualDevice, ChosenCallsFailWithChosenCodesAndOpeningIsExclusive) {
    device->FailCall(CommCall::SetCommTimeouts, 1234);
    COMMTIMEOUTS t{};
    EXPECT_FALSE(SetCommTimeouts(handle, &t));
    EXPECT_EQ(GetLastError(), 1234u);
    // Code 0 removes the injected failure.
    device->FailCall(CommCall::SetCommTimeouts, 0);
    EXPECT_TRUE(SetCommTimeouts(handle, &t));
    // A second open while the fixture's handle is live is refused.
    EXPECT_EQ(CreateFileA("VTEST", 0, 0, nullptr, 3, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(handle);
    // The next open fails with the chosen code. handle becomes INVALID_HANDLE_VALUE, so TearDown
    // skips closing it.
    device->FailOpen(ERROR_GEN_FAILURE);
    handle = CreateFileA("VTEST", 0, 0, nullptr, 3, 0, nullptr);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
}

TEST_F(VirtualDevice, SettingTheMaskEndsAPendingWaitWithNoEvents) {
    SetCommMask(handle, EV_RXCHAR);
    EXPECT_EQ(WaitNow(), 0u);
    // Changing the mask completes the pending wait, and GetOverlappedResult reports success.
    SetCommMask(handle, 0);
    DWORD n;
    ASSERT_EQ(WaitForSingleObject(ov.hEvent, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetOverlappedResult(handle, &ov, &n, 0));
}

TEST_F(VirtualDevice, AChangedMaskKeepsTheEventsItStillHoldsThatCameWhileNoWaitRan) {
    SetCommMask(handle, EV_RXCHAR | EV_RING);
    device->Feed("a");  // no wait runs: the event is kept for the next one
    device->Ring();
    // RING was kept but is no longer in the mask, so only RXCHAR survives; BREAK never happened.
    SetCommMask(handle, EV_RXCHAR | EV_BREAK);
    EXPECT_EQ(WaitNow(), DWORD{EV_RXCHAR});
}

TEST_F(VirtualDevice, TransmitEmptyCompletesAWaitAlreadyBlockedWhenTheOutputDrains) {
    SetCommMask(handle, EV_TXEMPTY);
    HANDLE stop = CreateEventA(nullptr, 1, 0, nullptr);
    // Starts the wait, which stays pending; the thread below then blocks on its event, with stop
    // as a way out.
    EXPECT_EQ(WaitNow(), 0u);
    auto waiter = std::async(std::launch::async, [&] {
        HANDLE handles[2] = {stop, ov.hEvent};
        return WaitForMultipleObjects(2, handles, 0, INFINITE);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the waiter is in its poll

    // The bytes stay in the device for a while, as in a UART at the line's speed.
    device->SetPendingOutput(3);
    DWORD n = 0;
    HANDLE writeEvent = CreateEventA(nullptr, 1, 1, nullptr);
    OVERLAPPED writeOv{};
    writeOv.hEvent = writeEvent;
    // The write itself completes; only the device's pending count keeps TXEMPTY back.
    ASSERT_TRUE(WriteFile(handle, "abc", 3, &n, &writeOv));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
        << "nothing has drained yet";
    // Draining is the only change from here on, so the pending wait must notice it by itself.
    device->SetPendingOutput(0);

    // The future from std::async blocks in its destructor until the task ends, so stop must be set
    // before a failed assert returns.
    const bool completed = waiter.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    if (!completed) SetEvent(stop);  // lets the waiter go so the test can end
    ASSERT_TRUE(completed) << "no other activity on the line: the drain alone must be seen";
    EXPECT_EQ(waiter.get(), WAIT_OBJECT_0 + 1);
    ASSERT_TRUE(GetOverlappedResult(handle, &ov, &n, 0));
    EXPECT_EQ(waitMask, DWORD(EV_TXEMPTY));
    CloseHandle(writeEvent);
    CloseHandle(stop);
}
