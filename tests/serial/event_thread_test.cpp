// The event thread: waiting, the three hand-over modes, closing, a vanishing device.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/main_thread.h"
#include "platform/posix/named_devices.h"
#include "serial/com_port.h"
#include "serial/com_thread.h"
#include "support/main_thread_waits.h"
#include "support/pty_pair.h"
#include "support/qt_app.h"
#include "support/scripted_tty.h"
#include "support/virtual_comm.h"

namespace {

class EventThread : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApp();
        device = VirtualComDevice::Register("VTHREAD");
        port.SetPort("VTHREAD");
    }
    void TearDown() override {
        port.ClosePort();
        VirtualComDevice::Unregister("VTHREAD");
    }
    std::shared_ptr<VirtualComDevice> device;
    TComPort port;
};

// The same on a pseudo-terminal, whose master the test holds as the device's far end.
class EventThreadOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(pty.Ok());
        port.SetPort(pty.Path());
    }
    PtyPair pty;
    TComPort port;  // closed before the master goes
};

}  // namespace

TEST_F(EventThread, ThreadSyncDeliversOnTheMainThread) {
    std::string got;
    std::thread::id where;
    TComLink link;
    link.RxBytesHandler = [&](TComponent*, const char* b, std::int32_t n) {
        got.append(b, n);
        where = std::this_thread::get_id();
    };
    port.AttachLink(&link);
    port.OpenPort();
    ASSERT_TRUE(port.ThreadCreated());
    device->Feed("<Pos:1>");
    ASSERT_TRUE(ServeUntil([&] { return got == "<Pos:1>"; }));
    EXPECT_EQ(where, std::this_thread::get_id());
    port.ClosePort();
    port.DetachLink(&link);
}

// A driver that cannot wait for events (every wait ends at once with an error, as Wine's ports
// on pseudo-terminals do): the thread does not spin on it but looks at the receive queue, so
// received bytes still arrive, each byte once.
TEST_F(EventThread, ADriverThatCannotWaitHasItsQueueLookedAt) {
    device->FailWaits(ERROR_OPERATION_ABORTED);
    std::vector<std::string> batches;
    TComLink link;
    link.RxBytesHandler = [&](TComponent*, const char* b, std::int32_t n) {
        batches.emplace_back(b, static_cast<std::size_t>(n));
    };
    port.AttachLink(&link);
    port.OpenPort();
    device->Feed("<Pos:1>");
    ASSERT_TRUE(ServeUntil([&] { return batches.size() == 1; }));
    device->Feed("<Pos:2>");
    ASSERT_TRUE(ServeUntil([&] { return batches.size() == 2; }));
    EXPECT_EQ(batches, (std::vector<std::string>{"<Pos:1>", "<Pos:2>"}));
    EXPECT_FALSE(port.EventThread()->Finished());
    ServeUntil([] { return false; }, 100);
    EXPECT_EQ(batches.size(), 2u) << "bytes that were read are not handed over again";
    port.ClosePort();  // ends the looking
    port.DetachLink(&link);
}

// The same for a driver that refuses to start a wait at all (Wine refuses one for modem events
// on a pseudo-terminal with ERROR_NOT_SUPPORTED).
TEST_F(EventThread, ADriverThatRefusesEveryWaitHasItsQueueLookedAt) {
    device->FailCall(CommCall::WaitCommEvent, ERROR_NOT_SUPPORTED);
    std::string got;
    TComLink link;
    link.RxBytesHandler = [&](TComponent*, const char* b, std::int32_t n) { got.append(b, n); };
    port.AttachLink(&link);
    port.OpenPort();
    device->Feed("<Pos:1>");
    EXPECT_TRUE(ServeUntil([&] { return got == "<Pos:1>"; }));
    EXPECT_FALSE(port.EventThread()->Finished());
    port.ClosePort();
    port.DetachLink(&link);
}

// One wait that ends in an error (as a changed mask may end one) is no driver that cannot wait:
// the thread goes on waiting, so events other than received bytes are still seen.
TEST_F(EventThread, OneFailedWaitIsNoReasonToStopWaiting) {
    device->FailWaits(ERROR_OPERATION_ABORTED, 1);
    int rings = 0;
    port.OnRing = [&](TComponent*) { ++rings; };
    port.OpenPort();
    ServeUntil([] { return false; }, 50);
    device->Ring();
    EXPECT_TRUE(ServeUntil([&] { return rings == 1; }));
    port.ClosePort();
}

// While waits fail and the queue is looked at instead, an idle line hands nothing over.
TEST_F(EventThread, LookingAtTheQueueHandsNothingOverWhileNoBytesWait) {
    device->FailWaits(ERROR_OPERATION_ABORTED);
    std::string got;
    TComLink link;
    link.RxBytesHandler = [&](TComponent*, const char* b, std::int32_t n) { got.append(b, n); };
    port.AttachLink(&link);
    port.OpenPort();
    ServeUntil([] { return false; }, 300);
    EXPECT_EQ(device->Takes(), 0) << "hand-overs on an idle line";
    device->Feed("<Pos:1>");
    ASSERT_TRUE(ServeUntil([&] { return got == "<Pos:1>"; }));
    ServeUntil([] { return false; }, 300);
    EXPECT_EQ(device->Takes(), 1);
    port.ClosePort();
    port.DetachLink(&link);
}

TEST_F(EventThread, NoEventsNoThread) {
    port.SetEvents({});
    bool opened = false;
    port.OnAfterOpen = [&](TComponent*) { opened = true; };
    port.OpenPort();
    EXPECT_FALSE(port.ThreadCreated());
    EXPECT_EQ(port.EventThread(), nullptr);
    EXPECT_EQ(port.HiddenWindow(), nullptr);
    EXPECT_TRUE(opened);
    EXPECT_EQ(device->Mask(), 0u);
}

TEST_F(EventThread, AHandlerFailureIsShownAfterTheHandOverAndDeliveryGoesOn) {
    std::vector<std::string> shown;
    SetApplicationExceptionHandler([&](const void* sender, std::exception_ptr error) {
        EXPECT_EQ(sender, &port);
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            shown.push_back(e.what());
        }
    });
    int rings = 0;
    port.OnRing = [&](TComponent*) {
        if (++rings == 1) throw std::runtime_error("first ring failed");
    };
    port.OpenPort();
    device->Ring();
    ASSERT_TRUE(ServeUntil([&] { return rings == 1 && shown.size() == 1; }));
    device->Ring();
    ASSERT_TRUE(ServeUntil([&] { return rings == 2; }));
    SetApplicationExceptionHandler(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"first ring failed"});
}

TEST_F(EventThread, ClosingWhileAHandOverWaitsServesItInsteadOfDeadlocking) {
    std::vector<std::string> log;
    port.SetTriggersOnRxChar(false);
    port.OnRxBuf = [&](TComponent*, const char* b, std::int32_t n) {
        log.push_back(std::string(b, n));
    };
    port.OnBeforeClose = [&](TComponent*) { log.push_back("beforeClose"); };
    port.OnAfterClose = [&](TComponent*) { log.push_back("afterClose"); };
    port.OpenPort();
    device->Feed("late");
    // The event thread now blocks in its hand-over; the main thread does not serve its loop.
    ASSERT_TRUE(WaitForQueuedCall(10000));
    port.ClosePort();
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(log, (std::vector<std::string>{"beforeClose", "late", "afterClose"}));
}

TEST_F(EventThread, AHandlerThatClosesThePortEndsItsBatchAndTheThread) {
    std::vector<std::string> log;
    port.SetTriggersOnRxChar(false);
    port.OnRxBuf = [&](TComponent*, const char* b, std::int32_t n) {
        log.push_back(std::string(b, n));
        port.ClosePort();  // the thread waits for this very hand-over
        log.push_back(port.Connected() ? "still open" : "closed");
    };
    port.OnBreak = [&](TComponent*) { log.push_back("break after close"); };
    port.OpenPort();
    device->Feed("stop");
    // The bytes' hand-over waits for the main thread, and the break's waits behind it.
    ASSERT_TRUE(WaitForQueuedCall(10000));
    device->RaiseBreak();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    CheckSynchronize();  // serves the bytes, whose handler closes the port
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "closed"}));
    EXPECT_EQ(port.EventThread(), nullptr);
    port.OpenPort();  // and the port opens again as usual
    device->Feed("again");
    port.OnRxBuf = [&](TComponent*, const char* b, std::int32_t n) {
        log.push_back(std::string(b, n));
    };
    ASSERT_TRUE(ServeUntil([&] { return log.back() == "again"; }));
}

TEST_F(EventThreadOnPty, OnDeviceLostMayCloseThePort) {
    int lost = 0;
    port.OnDeviceLost = [&](TComponent*, std::int32_t) {
        ++lost;
        port.ClosePort();
    };
    port.OpenPort();
    pty.CloseMaster();
    ASSERT_TRUE(ServeUntil([&] { return !port.Connected(); }));
    EXPECT_EQ(lost, 1);
}

TEST_F(EventThread, WindowSyncSendsOneMessagePerEventAndRepliesAtOnce) {
    port.SetSyncMethod(smWindowSync);
    std::vector<std::string> log;
    port.OnRLSDChange = [&](TComponent*, bool on) { log.push_back(on ? "rlsd+" : "rlsd-"); };
    port.OnCTSChange = [&](TComponent*, bool on) { log.push_back(on ? "cts+" : "cts-"); };
    port.OpenPort();
    ASSERT_NE(port.HiddenWindow(), nullptr);
    log.clear();  // the open reported the lines
    device->SetModemLines(MS_RLSD_ON);
    ASSERT_TRUE(ServeUntil([&] { return !log.empty(); }));
    device->SetModemLines(MS_RLSD_ON | MS_CTS_ON);
    ASSERT_TRUE(ServeUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"rlsd+", "cts+"}));
    EXPECT_THROW(port.SetSyncMethod(smThreadSync), EComPort);
    port.ClosePort();
    EXPECT_EQ(port.HiddenWindow(), nullptr);
}

TEST_F(EventThread, NoneDispatchesOnTheEventThread) {
    port.SetSyncMethod(smNone);
    std::atomic<bool> done{false};
    std::thread::id where;
    port.OnBreak = [&](TComponent*) {
        where = std::this_thread::get_id();
        done = true;
    };
    port.OpenPort();
    device->RaiseBreak();
    // Nothing is served here: the event thread runs the handler itself.
    for (int i = 0; i < 10000 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(done);
    EXPECT_NE(where, std::this_thread::get_id());
}

TEST_F(EventThreadOnPty, BytesFromTheMasterReachTheLinkAndAVanishedDeviceEndsTheThreadOnce) {
    port.SetTriggersOnRxChar(false);
    std::vector<std::int32_t> lost;
    port.OnDeviceLost = [&](TComponent* sender, std::int32_t osError) {
        EXPECT_EQ(sender, &port);
        lost.push_back(osError);
    };
    std::string got;
    TComLink link;
    link.RxBytesHandler = [&](TComponent*, const char* b, std::int32_t n) { got.append(b, n); };
    port.AttachLink(&link);
    port.OpenPort();
    pty.Write("<Pos:12.5;home_ok:1>");
    ASSERT_TRUE(ServeUntil([&] { return got == "<Pos:12.5;home_ok:1>"; }));
    EXPECT_EQ(port.WriteText("GET_ALL"), 7);
    EXPECT_EQ(pty.Read(7), "GET_ALL");

    pty.CloseMaster();
    ASSERT_TRUE(ServeUntil([&] { return !lost.empty(); }));
    EXPECT_EQ(lost, std::vector<std::int32_t>{ERROR_GEN_FAILURE});
    EXPECT_TRUE(port.Connected()) << "closing is the application's to decide";
    ASSERT_TRUE(ServeUntil([&] { return port.EventThread()->Finished(); }));
    port.ClosePort();
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(lost.size(), 1u);
    port.DetachLink(&link);
}

TEST_F(EventThreadOnPty, BytesSentJustBeforeAHangUpAreDeliveredAndTheLossToldOnce) {
    port.SetTriggersOnRxChar(false);
    int lost = 0, errors = 0;
    port.OnDeviceLost = [&](TComponent*, std::int32_t) { ++lost; };
    SetApplicationExceptionHandler([&](const void*, std::exception_ptr) { ++errors; });
    std::string got;
    TComLink link;
    link.RxBytesHandler = [&](TComponent*, const char* b, std::int32_t n) { got.append(b, n); };
    link.RxActivityHandler = [](TComponent*, bool) {};
    port.AttachLink(&link);
    port.OpenPort();
    // The main thread serves nothing meanwhile: the event thread takes the bytes in and queues
    // them, then finds the device gone, all before the delivery runs.
    pty.Write("<Pos:7>");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pty.CloseMaster();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(ServeUntil([&] { return lost > 0; }));
    ServeUntil([] { return false; }, 20);
    EXPECT_EQ(got, "<Pos:7>");
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(errors, 0);
    port.ClosePort();
    port.DetachLink(&link);
    SetApplicationExceptionHandler(nullptr);
}

TEST_F(EventThreadOnPty, AHangUpIsSeenWhileTheReceiveQueueIsFull) {
    port.Buffer().SetInputSize(64);
    int counts = 0, lost = 0;
    port.OnRxChar = [&](TComponent*, std::int32_t) { ++counts; };  // reads nothing
    port.OnDeviceLost = [&](TComponent*, std::int32_t) { ++lost; };
    port.OpenPort();
    pty.Write(std::string(100, 'x'));
    ASSERT_TRUE(ServeUntil([&] { return counts > 0; }));
    pty.CloseMaster();
    ASSERT_TRUE(ServeUntil([&] { return lost > 0; }));
    EXPECT_EQ(lost, 1);
    port.ClosePort();
}

TEST_F(EventThreadOnPty, AReadWaitingForMoreWakesForBytesTheEventThreadTookIn) {
    port.Timeouts().SetReadInterval(0);
    port.Timeouts().SetReadTotalMultiplier(0);
    port.Timeouts().SetReadTotalConstant(5000);
    port.OnRxChar = [](TComponent*, std::int32_t) {};  // the event thread takes bytes in too
    port.OpenPort();
    for (int round = 0; round < 10; ++round) {
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pty.Write("0123456789");
        });
        char buffer[10];
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(port.ReadBytes(buffer, 10), 10);
        writer.join();
        // Far below the 5 s the read may wait: it woke for the bytes, not for its timeout.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4))
            << "round " << round;
    }
    port.ClosePort();
}

TEST_F(EventThreadOnPty, ADeliveryTakesWhatTheTerminalHoldsBeyondTheInputQueue) {
    port.Buffer().SetInputSize(64);
    port.SetTriggersOnRxChar(false);
    std::string got;
    int deliveries = 0;
    TComLink link;
    link.RxBytesHandler = [&](TComponent*, const char* b, std::int32_t n) {
        got.append(b, n);
        ++deliveries;
    };
    port.AttachLink(&link);
    port.OpenPort();
    // 0xFF comes doubled from the terminal, so a count taken there runs ahead of what a read
    // gives: the link must get exactly the bytes sent, never filler.
    std::string sent;
    for (int i = 0; i < 2000; ++i) sent += static_cast<char>(i % 7 == 0 ? '\xFF' : 'a' + i % 26);
    pty.Write(sent);
    ASSERT_TRUE(ServeUntil([&] { return got.size() >= sent.size(); }));
    EXPECT_EQ(got, sent);
    EXPECT_LT(deliveries, 2000 / 64) << "deliveries are not capped at the queue's 64 bytes";
    port.ClosePort();
    port.DetachLink(&link);
}

TEST_F(EventThread, WithOnExceptionAMissingDeviceEndsTheThreadInsteadOfSpinning) {
    int reports = 0;
    port.OnException = [&](TComponent*, TComExceptions, const std::string&, std::int64_t,
                           const std::string&) { ++reports; };
    port.SetPort("/dev/no-such-serial-device");
    port.OpenPort();
    ASSERT_TRUE(port.ThreadCreated());
    const int afterOpen = reports;
    // Without a device the thread has nothing to wait on; it ends rather than hand over empty
    // batches for ever.
    ASSERT_TRUE(ServeUntil([&] { return port.EventThread()->Finished(); }));
    ServeUntil([] { return false; }, 100);
    EXPECT_EQ(reports, afterOpen) << "nothing more is reported meanwhile";
    port.ClosePort();
    port.OnException = nullptr;
}

TEST(EventThreadOnHardware, ClosingLetsWrittenOutputLeaveTheLineBeforeAnythingIsPurged) {
    TestApp();
    auto uart = RegisterScriptedTty("ttyCLOSE");
    TComPort port;
    port.SetPort("ttyCLOSE");
    port.OpenPort();
    ASSERT_EQ(port.WriteText("setPos800000"), 12);
    // The UART still holds the command when the port is closed; it sends it a little later.
    std::thread uartSends([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        uart->Transmit();
    });
    port.ClosePort();
    uartSends.join();
    EXPECT_EQ(uart->discarded, 0u) << "nothing written was cut";

    // Output that never leaves is given up after the write timeout, and the close goes on.
    port.Timeouts().SetWriteTotalMultiplier(0);
    port.Timeouts().SetWriteTotalConstant(150);
    port.OpenPort();
    ASSERT_EQ(port.WriteText("GET_ALL"), 7);
    const auto start = std::chrono::steady_clock::now();
    port.ClosePort();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_EQ(uart->discarded, 7u);
    UnregisterNamedDevice("ttyCLOSE");
}
