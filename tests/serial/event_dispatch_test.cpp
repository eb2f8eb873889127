// Event dispatch: the Process routines and the receive path, driven batch by batch on the main
// thread against a virtual device.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "serial/com_port.h"
#include "serial/com_thread.h"
#include "support/virtual_comm.h"

namespace {

// Each test registers a virtual device under a fixed name, opens a port on it with no events
// enabled, and logs OnRxChar, OnRxBuf and OnError calls as strings so that order can be compared.
class Dispatch : public ::testing::Test {
  protected:
    void SetUp() override {
        device = VirtualComDevice::Register("VDISPATCH");
        port.SetPort("VDISPATCH");
        port.SetEvents({});  // batches are handed in by the test
        port.OpenPort();
        port.OnRxChar = [&](TComponent*, std::int32_t n) {
            log.push_back("rxchar" + std::to_string(n));
        };
        port.OnRxBuf = [&](TComponent*, const char* b, std::int32_t n) {
            log.push_back("rxbuf:" + std::string(b, n));
        };
        port.OnError = [&](TComponent*, TComErrors e) {
            log.push_back("error" + std::to_string(e.ToBits()));
        };
    }
    // The port is closed before the device name is unregistered.
    void TearDown() override {
        port.ClosePort();
        VirtualComDevice::Unregister("VDISPATCH");
    }
    // Reads up to 64 bytes still waiting in the port, showing whether a handler left them unread.
    std::string Waiting() {
        char buffer[64];
        return std::string(buffer, port.ReadBytes(buffer, sizeof buffer));
    }
    std::shared_ptr<VirtualComDevice> device;
    TComPort port;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(Dispatch, ErrorsAreServicedBeforeTheBytesOfTheSameBatch) {
    device->Feed("ab");
    device->RaiseLineError(CE_FRAME);
    // With this off, received bytes are read by the port and passed to OnRxBuf instead of counted
    // to OnRxChar.
    port.SetTriggersOnRxChar(false);
    // evError is listed after evRxChar, yet the log shows the error serviced first.
    port.DeliverEvents({evRxChar, evError});
    EXPECT_EQ(log, (std::vector<std::string>{"error1", "rxbuf:ab"}));
    log.clear();
    port.DeliverEvents({evError});
    EXPECT_TRUE(log.empty()) << "no error flags pending: OnError stays quiet";
}

TEST_F(Dispatch, ABatchIsServicedInTheFixedOrder) {
    port.SetTriggersOnRxChar(false);
    auto note = [&](const char* what) {
        return [this, what](TComponent*) { log.push_back(what); };
    };
    auto noteOn = [&](const char* what) {
        return [this, what](TComponent*, bool on) {
            log.push_back(std::string(what) + (on ? "+" : "-"));
        };
    };
    port.OnTxEmpty = note("txempty");
    port.OnBreak = note("break");
    port.OnRing = note("ring");
    port.OnRxFlag = note("rxflag");
    port.OnRx80Full = note("rx80full");
    port.OnCTSChange = noteOn("cts");
    port.OnDSRChange = noteOn("dsr");
    port.OnRLSDChange = noteOn("rlsd");
    device->SetModemLines(MS_DSR_ON);
    device->RaiseLineError(CE_OVERRUN);
    device->Feed("z");
    // Only DSR is raised, so CTS and RLSD report off and DSR on; the log fixes the order in which
    // one batch runs its handlers.
    port.DeliverEvents(kAllComEvents);
    EXPECT_EQ(log, (std::vector<std::string>{"error4", "rxbuf:z", "txempty", "break", "ring",
                                             "cts-", "dsr+", "rxflag", "rlsd-", "rx80full"}));
}

TEST_F(Dispatch, AHandlerThatClosesThePortEndsItsBatch) {
    port.SetTriggersOnRxChar(false);
    port.OnRxBuf = [&](TComponent*, const char*, std::int32_t) {
        log.push_back("rxbuf");
        port.ClosePort();
    };
    port.OnTxEmpty = [&](TComponent*) { log.push_back("txempty on a closed port"); };
    port.OnRing = [&](TComponent*) { log.push_back("ring on a closed port"); };
    device->Feed("z");
    device->Ring();
    // Closing the port inside OnRxBuf stops the batch, so the TxEmpty and Ring handlers never run.
    port.DeliverEvents({evRxChar, evTxEmpty, evRing});
    EXPECT_EQ(log, std::vector<std::string>{"rxbuf"});
    EXPECT_FALSE(port.Connected());
}

TEST_F(Dispatch, ReceivePathWithoutLinks) {
    device->Feed("abc");
    port.DeliverEvents({evRxChar});
    // With OnRxChar active the handler gets only the count; the bytes stay waiting until read.
    EXPECT_EQ(log, std::vector<std::string>{"rxchar3"})
        << "OnRxChar leaves the reading to its handler";
    EXPECT_EQ(Waiting(), "abc");
    log.clear();
    port.DeliverEvents({evRxChar});
    EXPECT_TRUE(log.empty()) << "zero bytes waiting: nothing at all";
    port.SetTriggersOnRxChar(false);
    device->Feed("de");
    port.DeliverEvents({evRxChar});
    EXPECT_EQ(log, std::vector<std::string>{"rxbuf:de"});
    EXPECT_EQ(Waiting(), "");
}

TEST_F(Dispatch, LinksGetTheSameBlockAfterOnRxBufInAttachOrder) {
    TComLink first, silent, second;
    first.RxBytesHandler = [&](TComponent*, const char* b, std::int32_t n) {
        log.push_back("first:" + std::string(b, n));
    };
    first.RxActivityHandler = [&](TComponent*, bool on) { log.push_back(on ? "busy" : "idle"); };
    second.RxBytesHandler = [&](TComponent*, const char* b, std::int32_t n) {
        log.push_back("second:" + std::string(b, n));
    };
    port.AttachLink(&first);
    port.AttachLink(&silent);
    port.AttachLink(&second);
    device->Feed(std::string("<\0>", 3));
    port.DeliverEvents({evRxChar});
    // The activity handler brackets the read with busy and idle; then OnRxBuf and each link's
    // handler get the same block in attach order. The link with no handler is skipped, and the
    // explicit lengths keep the NUL byte.
    EXPECT_EQ(log, (std::vector<std::string>{"busy", "idle", std::string("rxbuf:<\0>", 9),
                                             std::string("first:<\0>", 9),
                                             std::string("second:<\0>", 10)}));
    // The links are locals while the port is a fixture member that outlives the test body, so they
    // are detached here.
    port.DetachLink(&first);
    port.DetachLink(&silent);
    port.DetachLink(&second);
}

TEST_F(Dispatch, AThrowingHandlerStillConsumesTheBytesOnce) {
    TComLink link;
    int calls = 0;
    link.RxBytesHandler = [&](TComponent*, const char*, std::int32_t) {
        ++calls;
        throw std::runtime_error("handler failed");
    };
    port.AttachLink(&link);
    device->Feed("abc");
    // The exception leaves DeliverEvents, yet the handler ran once and the bytes are not left
    // waiting for another read.
    EXPECT_THROW(port.DeliverEvents({evRxChar}), std::runtime_error);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(port.ReceivedCount(), 0);
    port.DetachLink(&link);
}

TEST_F(Dispatch, TheWindowProcedureServicesOneSingleFlagWhileConnected) {
    port.OnRLSDChange = [&](TComponent*, bool on) { log.push_back(on ? "rlsd+" : "rlsd-"); };
    port.OnRxFlag = [&](TComponent*) { log.push_back("rxflag"); };
    // Only a wParam with a single bit set is serviced; 3 has two bits and is ignored, as is any
    // other message number.
    EXPECT_EQ(port.SyncWindowProc(WM_COMEVENT, 32, 0), 0);
    EXPECT_EQ(port.SyncWindowProc(WM_COMEVENT, 3, 0), 0);      // no single flag: ignored
    EXPECT_EQ(port.SyncWindowProc(WM_COMEVENT + 1, 2, 0), 0);  // another message
    EXPECT_EQ(log, std::vector<std::string>{"rlsd-"});
    port.OnRxChar = [&](TComponent*, std::int32_t) { throw std::runtime_error("x"); };
    device->Feed("a");
    // The handler's exception does not escape the window procedure, which still returns 0.
    EXPECT_EQ(port.SyncWindowProc(WM_COMEVENT, 1, 0), 0) << "handler errors stay inside";
    port.ClosePort();
    log.clear();
    // After ClosePort even a single-flag event is ignored.
    port.SyncWindowProc(WM_COMEVENT, 2, 0);
    EXPECT_TRUE(log.empty()) << "not connected: ignored";
}
