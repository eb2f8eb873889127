// The port object against virtual devices: what it sends to the device and how it fails.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/comm.h"
#include "platform/main_thread.h"
#include "serial/com_port.h"
#include "support/virtual_comm.h"

namespace {

class PortOnVirtualDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        // The port's initial name is COM1, so tests that never call SetPort open this device.
        device = VirtualComDevice::Register("COM1");
        port.SetEvents({});  // no event thread: these tests drive the port directly
    }
    void TearDown() override {
        // A port opened without a device closes only while errors go to a handler.
        port.OnException = [](TComponent*, TComExceptions, const std::string&, std::int64_t,
                              const std::string&) {};
        // Errors from the close are swallowed so the device is always unregistered.
        try {
            port.ClosePort();
        } catch (...) {
        }
        // Clearing the handler puts the port back to raising its errors.
        port.OnException = nullptr;
        VirtualComDevice::Unregister("COM1");
    }
    std::shared_ptr<VirtualComDevice> device;
    TComPort port;
};

// Raised runs f and returns the EComPort it throws by value, so callers can check what(),
// PortError and OsError. Exceptions of other types pass through. If f throws nothing, a failure is
// recorded and an EComPort with a zero code is returned so the caller still has an object.
template <typename F>
EComPort Raised(F&& f) {
    try {
        f();
    } catch (const EComPort& e) {
        return e;
    }
    ADD_FAILURE() << "no EComPort";
    return EComPort(PortErrorCode{});
}

}  // namespace

TEST_F(PortOnVirtualDevice, AFreshPortSendsTheDefaultConfiguration) {
    port.OpenPort();
    ASSERT_TRUE(port.Connected());
    DCB d = device->LastState();
    // 28 is sizeof(DCB), which the device control block carries in its own length field.
    EXPECT_EQ(d.DCBlength, 28u);
    EXPECT_EQ(d.BaudRate, 9600u);
    // The flag word holds only the binary bit.
    EXPECT_EQ(d.Flags, DCB_BINARY) << "binary mode only: no flow control, DTR and RTS disabled";
    EXPECT_EQ(d.XonLim, 256);
    EXPECT_EQ(d.XoffLim, 256);
    EXPECT_EQ(d.ByteSize, 8);
    EXPECT_EQ(d.Parity, NOPARITY);
    EXPECT_EQ(d.StopBits, ONESTOPBIT);
    // These are the standard XON and XOFF characters, codes 17 and 19.
    EXPECT_EQ(d.XonChar, 17);
    EXPECT_EQ(d.XoffChar, 19);
    EXPECT_EQ(d.ErrorChar, 0);
    EXPECT_EQ(d.EvtChar, 0);
    EXPECT_EQ(device->InQueueSize(), 1024u);
    EXPECT_EQ(device->OutQueueSize(), 1024u);
    COMMTIMEOUTS t = device->LastTimeouts();
    // A read interval of 0xFFFFFFFF with both read totals zero makes a read return at once with
    // whatever is buffered.
    EXPECT_EQ(t.ReadIntervalTimeout, 0xFFFFFFFFu);
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 0u);
    // A write may take 100 ms per byte plus 1000 ms before it times out.
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 100u);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 1000u);
    // With no events set, opening starts no event thread.
    EXPECT_FALSE(port.ThreadCreated());
}

TEST_F(PortOnVirtualDevice, EverySettingLandsInTheDeviceControlBlock) {
    port.OpenPort();
    port.SetBaudRate(brCustom);
    port.SetCustomBaudRate(250000);
    // Each setter on an open port re-sends the state, so the new speed reaches the device at once.
    EXPECT_EQ(device->LastState().BaudRate, 250000u);
    port.SetDataBits(dbSeven);
    port.SetStopBits(sbTwoStopBits);
    port.SetEventChar('>');
    port.SetDiscardNull(true);
    port.Parity().SetBits(prEven);
    port.Parity().SetReplace(true);
    port.Parity().SetReplaceChar('?');
    // ErrorChar stays 0 while the check is off, even with Replace and ReplaceChar set.
    EXPECT_EQ(device->LastState().ErrorChar, 0) << "replacement needs the parity check";
    port.Parity().SetCheck(true);
    port.FlowControl().SetFlowControl(fcHardware);
    port.FlowControl().SetControlDTR(dtrEnable);
    port.FlowControl().SetOutDSRFlow(true);
    port.FlowControl().SetDSRSensitivity(true);
    port.FlowControl().SetTxContinueOnXoff(true);
    port.FlowControl().SetXonXoffIn(true);
    port.Buffer().SetInputSize(4000);
    DCB d = device->LastState();
    // Each term is one flag bit set by the calls above. There is no 0x0100 term, so output
    // XON/XOFF stays off when only XonXoffIn is set.
    EXPECT_EQ(d.Flags, 0x0001u | 0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x0040 | 0x0080 | 0x0200 |
                           0x0400 | 0x0800 | 0x2000);
    EXPECT_EQ(d.ByteSize, 7);
    EXPECT_EQ(d.StopBits, TWOSTOPBITS);
    EXPECT_EQ(d.Parity, EVENPARITY);
    EXPECT_EQ(d.ErrorChar, '?');
    EXPECT_EQ(d.EvtChar, '>');
    EXPECT_EQ(device->InQueueSize(), 4000u);
    // XonLim stays 256 after the input queue grows to 4000.
    EXPECT_EQ(d.XonLim, 256) << "limits follow the buffer at the next line re-apply";
    port.Timeouts().SetReadTotalConstant(50);
    EXPECT_EQ(device->LastTimeouts().ReadTotalTimeoutConstant, 50u);
}

TEST_F(PortOnVirtualDevice, ARefusedSpeedFailsTheOpenAndLeavesThePortClosed) {
    device->RefuseBaudRate(115200, ERROR_INVALID_PARAMETER);
    port.SetBaudRate(br115200);
    EComPort e = Raised([&] { port.OpenPort(); });
    // 87 is the ERROR_INVALID_PARAMETER the device was told to return. It appears in the message
    // and in OsError.
    EXPECT_STREQ(e.what(), "SetCommState function failed (Error: 87)");
    EXPECT_EQ(e.PortError(), 7);
    EXPECT_EQ(e.OsError(), 87);
    EXPECT_FALSE(port.Connected());
    // A failed open leaves no handle behind and the device closed.
    EXPECT_EQ(port.Handle(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(device->IsOpen());
    // On an open port a refused change keeps the value and the port open.
    port.SetBaudRate(br9600);
    port.OpenPort();
    EXPECT_THROW(port.SetBaudRate(br115200), EComPort);
    EXPECT_EQ(port.BaudRate(), br115200);
    EXPECT_TRUE(port.Connected());
    // The object now holds 115200 while the device still runs at 9600, and the two disagree until
    // a later change succeeds.
    EXPECT_EQ(device->LastState().BaudRate, 9600u);
}

TEST_F(PortOnVirtualDevice, ParityErrorsAreReportedOnlyWithTheCheckOn) {
    port.OpenPort();
    device->FeedWithError('x', CE_RXPARITY);
    // With the check off, a parity error on a received byte is not reported.
    EXPECT_TRUE(port.TakeLineErrors().Empty());
    port.Parity().SetCheck(true);
    device->FeedWithError('x', CE_RXPARITY);
    EXPECT_EQ(port.TakeLineErrors(), TComErrors{ceRxParity});
    device->FeedWithError('x', CE_RXPARITY | CE_FRAME);
    // Three bytes are fed and none read, so three are counted. Taking the count also cleared the
    // pending parity and framing errors, as the next check shows.
    EXPECT_EQ(port.ReceivedCount(), 3);
    EXPECT_TRUE(port.TakeLineErrors().Empty()) << "ReceivedCount cleared the error";
    device->RaiseLineError(CE_OVERRUN | CE_BREAK | CE_RXOVER);
    EXPECT_EQ(port.TakeLineErrors(), (TComErrors{ceOverrun, ceBreak, ceRxOver}));
    // The device's modem status bits map to port signals, here DSR and ring.
    device->SetModemLines(MS_DSR_ON | MS_RING_ON);
    EXPECT_EQ(port.ModemSignals(), (TModemSignals{sgDSR, sgRing}));
}

TEST_F(PortOnVirtualDevice, WithOnExceptionAMissingDeviceIsReportedAndTheOpenGoesOn) {
    // No device exists for this path, so the open fails.
    VirtualComDevice::Unregister("COM1");
    port.SetPort("/dev/no-such-serial-device");
    struct Report {
        TComExceptions code;
        std::string message;
        std::int64_t winError;
        std::string winMessage;
    };
    std::vector<Report> reports;
    port.OnException = [&](TComponent* sender, TComExceptions code, const std::string& message,
                           std::int64_t winError, const std::string& winMessage) {
        // The handler must receive the port itself as sender.
        EXPECT_EQ(sender, &port);
        reports.push_back({code, message, winError, winMessage});
    };
    port.OpenPort();
    // With a handler set, the open reports its errors instead of throwing and leaves the port
    // marked connected with no device.
    EXPECT_TRUE(port.Connected());
    // ASSERT_GE stops the test before reports[1] is read when fewer than two arrived.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[0].code, CE_OpenFailed);
    EXPECT_EQ(reports[0].message, "Unable to open com port");
    EXPECT_EQ(reports[0].winError, 2);
    EXPECT_EQ(reports[0].winMessage,
              "System Error.  Code: 2.\nThe system cannot find the file specified.");
    EXPECT_EQ(reports[1].code, CE_SetupComFailed) << "configuration calls fail in turn";
    reports.clear();
    EXPECT_EQ(port.WriteText("GET_ALL"), 0);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].code, CEPortNotOpen);
    // Where an OS code would go, the report carries -24, the negative of PortNotOpen's code, with
    // an empty system message.
    EXPECT_EQ(reports[0].winError, -24);
    EXPECT_EQ(reports[0].winMessage, "");
}

TEST_F(PortOnVirtualDevice, ReadsAndWritesOnAClosedPortRaisePortNotOpen) {
    EComPort e = Raised([&] { port.WriteText("GET_ALL"); });
    EXPECT_STREQ(e.what(), "Port Not Open");
    EXPECT_EQ(e.PortError(), 24);
    // OsError is -1 when no OS code was given, as the error-code test also shows.
    EXPECT_EQ(e.OsError(), -1);
    char buffer[4];
    EXPECT_EQ(Raised([&] { port.ReadBytes(buffer, 4); }).PortError(), 24);
    TPortRequest* request = TCustomComPort::NewRequest();
    EXPECT_THROW(port.StartRead(buffer, 4, request), EComPort);
    // StartRead sets the request kind to read before it fails.
    EXPECT_EQ(request->Kind, rqRead);
    TCustomComPort::DisposeRequest(request);
    // DisposeRequest takes the pointer by reference and nulls it.
    EXPECT_EQ(request, nullptr);
    request = TCustomComPort::NewRequest();
    // A new request starts as a write.
    EXPECT_EQ(request->Kind, rqWrite);
    // A request that was never started finishes at once and returns 0 bytes.
    EXPECT_EQ(port.FinishRequest(request), 0) << "nothing started: finishes at once";
    TCustomComPort::DisposeRequest(request);
    EXPECT_EQ(Raised([&] { port.FinishRequest(nullptr); }).PortError(), 4);
}

TEST_F(PortOnVirtualDevice, WritesTellTheLinksAndEmptyTextSendsNothing) {
    port.OpenPort();
    std::vector<std::string> heard;
    TComLink link;
    link.TxActivityHandler = [&](TComponent*, bool on) { heard.push_back(on ? "tx+" : "tx-"); };
    link.TxBytesHandler = [&](TComponent*, const char* b, std::int32_t n) {
        heard.push_back(std::string(b, n));
    };
    port.AttachLink(&link);
    // An empty text writes nothing and calls no handler, not even the activity one.
    EXPECT_EQ(port.WriteText(""), 0);
    EXPECT_TRUE(heard.empty());
    // The string is built with an explicit length because the embedded NUL would end a plain
    // literal at 6 bytes.
    EXPECT_EQ(port.WriteText(std::string("setPos\0\xFF", 8)), 8);
    EXPECT_EQ(device->TakeWritten(), std::string("setPos\0\xFF", 8));
    // For the write the links record only the activity-on call and then the exact bytes. The
    // expected list has no tx- entry.
    EXPECT_EQ(heard, (std::vector<std::string>{"tx+", std::string("setPos\0\xFF", 8)}));
    device->Feed("abc");
    char buffer[8];
    // The read returns the 3 bytes available even though 8 were asked for.
    EXPECT_EQ(port.ReadBytes(buffer, 8), 3);
    // The link is a local, so it is detached before the test ends and the port no longer holds it.
    port.DetachLink(&link);
}

TEST_F(PortOnVirtualDevice, PropertyChangesWhileOpen) {
    port.OpenPort();
    port.SetSyncMethod(smThreadSync);
    // A change to smNone is refused while connected, and the value is left as it was.
    EComPort e = Raised([&] { port.SetSyncMethod(smNone); });
    EXPECT_STREQ(e.what(), "Cannot set property while connected");
    EXPECT_EQ(port.SyncMethod(), smThreadSync);
    // Setting the name the port already has keeps the device open.
    port.SetPort("COM1");
    EXPECT_TRUE(device->IsOpen());
    EXPECT_THROW(port.SetPort("/dev/no-such-serial-device"), EComPort);
    // The change closed the port, the reopen failed: closed under the new name.
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(device->IsOpen());
    EXPECT_EQ(port.Port(), "/dev/no-such-serial-device");
}

TEST_F(PortOnVirtualDevice, AMissingDeviceOnPortChangeRaisesOpenFailed) {
    port.OpenPort();
    EComPort e = Raised([&] { port.SetPort("/dev/no-such-serial-device"); });
    // The OS code 2 is appended in parentheses to the OpenFailed message.
    EXPECT_STREQ(e.what(), "Unable to open com port (Error: 2)");
    EXPECT_FALSE(port.Connected());
}

TEST_F(PortOnVirtualDevice, AFailingPurgeStopsTheClose) {
    port.OpenPort();
    // A failing PurgeComm aborts the close, and the port stays connected.
    device->FailCall(CommCall::PurgeComm, ERROR_GEN_FAILURE);
    EXPECT_EQ(Raised([&] { port.ClosePort(); }).PortError(), 5);
    EXPECT_TRUE(port.Connected());
    // A code of 0 removes the injected failure, so the next close succeeds.
    device->FailCall(CommCall::PurgeComm, 0);
    port.ClosePort();
    EXPECT_FALSE(device->IsOpen());
}

TEST_F(PortOnVirtualDevice, OpenAndCloseNotificationsInOrder) {
    std::vector<std::string> log;
    TComLink link;
    link.ConnectionHandler = [&](TComponent*, bool on) {
        log.push_back(on ? "L:open" : "L:close");
    };
    link.CTSHandler = [&](TComponent*, bool on) { log.push_back(on ? "L:cts+" : "L:cts-"); };
    link.DSRHandler = [&](TComponent*, bool on) { log.push_back(on ? "L:dsr+" : "L:dsr-"); };
    link.RLSDHandler = [&](TComponent*, bool on) { log.push_back(on ? "L:rlsd+" : "L:rlsd-"); };
    port.AttachLink(&link);
    port.OnBeforeOpen = [&](TComponent*) { log.push_back("beforeOpen"); };
    port.OnAfterOpen = [&](TComponent*) { log.push_back("afterOpen"); };
    port.OnBeforeClose = [&](TComponent*) { log.push_back("beforeClose"); };
    port.OnAfterClose = [&](TComponent*) { log.push_back("afterClose"); };
    port.OnCTSChange = [&](TComponent*, bool on) { log.push_back(on ? "cts+" : "cts-"); };
    port.OnDSRChange = [&](TComponent*, bool on) { log.push_back(on ? "dsr+" : "dsr-"); };
    port.OnRLSDChange = [&](TComponent*, bool on) { log.push_back(on ? "rlsd+" : "rlsd-"); };
    // The lines are set before opening, so the open reports CTS and RLSD on and DSR off.
    device->SetModemLines(MS_CTS_ON | MS_RLSD_ON);
    port.OpenPort();
    port.OpenPort();  // already open: nobody hears anything
    port.ClosePort();
    port.ClosePort();
    // After afterOpen, each line goes first to the links and then to the port's handler, in the
    // order CTS, DSR, RLSD. On close the links hear all three lines drop before the port's
    // handlers do, and all of that comes before beforeClose.
    EXPECT_EQ(log, (std::vector<std::string>{"beforeOpen", "L:open", "afterOpen", "L:cts+", "cts+",
                                             "L:dsr-", "dsr-", "L:rlsd+", "rlsd+", "L:cts-",
                                             "L:dsr-", "L:rlsd-", "cts-", "dsr-", "rlsd-",
                                             "beforeClose", "L:close", "afterClose"}));
    port.DetachLink(&link);
}

TEST_F(PortOnVirtualDevice, LinksRegisterOnceAndDecideTriggersOnRxChar) {
    TComLink quiet, reader;
    reader.RxBytesHandler = [](TComponent*, const char*, std::int32_t) {};
    port.AttachLink(&quiet);
    // A link without an RxBytesHandler leaves triggering on received characters on.
    EXPECT_TRUE(port.TriggersOnRxChar());
    port.AttachLink(&reader);
    EXPECT_FALSE(port.TriggersOnRxChar());
    // Attaching the same link twice is refused.
    EComPort e = Raised([&] { port.AttachLink(&reader); });
    EXPECT_STREQ(e.what(), "Link (un)registration failed");
    // Triggering on received characters cannot be turned on while a link reads received bytes.
    EXPECT_STREQ(Raised([&] { port.SetTriggersOnRxChar(true); }).what(),
                 "A component is linked to OnRxBuf event");
    port.DetachLink(&reader);
    EXPECT_TRUE(port.TriggersOnRxChar());
    // Detaching a link that is not attached fails with code 18.
    EXPECT_EQ(Raised([&] { port.DetachLink(&reader); }).PortError(), 18);
    port.DetachLink(&quiet);
}

TEST_F(PortOnVirtualDevice, LoadingDefersTheOpenToItsEnd) {
    port.BeginLoading();
    port.SetConnected(true);
    port.SetPort("COM1");
    port.SetSyncMethod(smNone);
    // While loading, SetConnected(true) only records the wish, and nothing opens until EndLoading.
    EXPECT_FALSE(port.Connected());
    port.EndLoading();
    EXPECT_TRUE(port.Connected());
    EXPECT_TRUE(device->IsOpen());
    port.ClosePort();

    std::string shown;
    // The handler rethrows the error to read its message. An exception not derived from
    // std::exception would leave shown empty.
    SetApplicationExceptionHandler([&](const void*, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            shown = e.what();
        }
    });
    port.BeginLoading();
    port.SetConnected(true);
    port.SetPort("/dev/no-such-serial-device");
    // A failed open at EndLoading goes to the application handler instead of being thrown.
    port.EndLoading();
    // The handler is cleared so later tests are not affected by it.
    SetApplicationExceptionHandler(nullptr);
    EXPECT_EQ(shown, "Unable to open com port (Error: 2)");
    EXPECT_FALSE(port.Connected());
}

TEST(ComPortErrors, MessagesAndCodes) {
    EXPECT_EQ(ComErrorMessage(PortErrorCode::OpenFailed), "Unable to open com port");
    EXPECT_EQ(ComErrorMessage(PortErrorCode::TimeoutsFailed), "SetCommTimeouts failed");
    EXPECT_EQ(ComErrorMessage(PortErrorCode::LedStateFailed),
              "Cannot change led state if ComPort is selected");
    EXPECT_EQ(ComErrorMessage(PortErrorCode::PortNotOpen), "Port Not Open");
    EXPECT_EQ(ExceptionOf(PortErrorCode::PortNotOpen), CEPortNotOpen);
    EXPECT_EQ(static_cast<int>(PortErrorCode::HasLink), 22);
    // With an OS code the message gains " (Error: n)". Without one the message is plain and
    // OsError is -1.
    EComPort withOs(PortErrorCode::OpenFailed, 2);
    EXPECT_STREQ(withOs.what(), "Unable to open com port (Error: 2)");
    EXPECT_EQ(withOs.OsError(), 2);
    EComPort plain(PortErrorCode::HasLink);
    EXPECT_STREQ(plain.what(), "A component is linked to OnRxBuf event");
    EXPECT_EQ(plain.OsError(), -1);
    EXPECT_EQ(plain.PortError(), 22);
}

TEST_F(PortOnVirtualDevice, QueueSizesTheDeviceCannotHonourFailTheOpenAsSetupCommDoes) {
    struct Case {
        std::int32_t input, output;
    } cases[] = {{0, 1024}, {-2, 1024}, {1024, -2}, {32 << 20, 1024}};
    for (const Case& c : cases) {
        // Sizes set on a closed port are accepted and fail only when the open calls SetupComm.
        port.Buffer().SetInputSize(c.input);
        port.Buffer().SetOutputSize(c.output);
        EComPort e = Raised([&] { port.OpenPort(); });
        EXPECT_STREQ(e.what(), "SetupComm function failed (Error: 87)") << c.input << c.output;
        EXPECT_FALSE(port.Connected());
    }
    port.Buffer().SetInputSize(1024);
    port.Buffer().SetOutputSize(1024);
    port.OpenPort();
    // On an open port a refused size throws code 9, and the device keeps its 1024-byte queue.
    EXPECT_EQ(Raised([&] { port.Buffer().SetInputSize(0); }).PortError(), 9);
    EXPECT_TRUE(port.Connected()) << "a refused size on an open port keeps the old one";
    EXPECT_EQ(device->InQueueSize(), 1024u);
}

TEST_F(PortOnVirtualDevice, WithOnExceptionAFailedWriteOrReadIsReportedOnceAndReturns) {
    std::vector<TComExceptions> reports;
    port.OnException = [&](TComponent*, TComExceptions code, const std::string&, std::int64_t,
                           const std::string&) { reports.push_back(code); };
    port.OpenPort();
    // Vanish makes the open handle fail from here on.
    device->Vanish();  // the adapter is pulled
    EXPECT_EQ(port.WriteText("setPos800000"), 0);
    // The failed write is reported exactly once and returns 0 instead of throwing.
    EXPECT_EQ(reports, std::vector<TComExceptions>{CE_WriteFailed});
    // The injected ReadFile failure makes the read report once and return 0 in the same way.
    device->FailCall(CommCall::ReadFile, ERROR_GEN_FAILURE);
    char buffer[8];
    EXPECT_EQ(port.ReadBytes(buffer, 8), 0);
    EXPECT_EQ(reports, (std::vector<TComExceptions>{CE_WriteFailed, CE_ReadFailed}));
}
