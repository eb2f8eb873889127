// The serial port on a real line: the same tests against the POSIX backend (a pseudo-terminal)
// and against Windows' own communications calls (under Wine, a pseudo-terminal linked as a COM
// port). Where Wine departs from what Windows documents, the test skips with the gap named.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/comm.h"
#include "serial/com_data_packet.h"
#include "serial/com_error.h"
#include "serial/com_port.h"
#include "support/qt_app.h"
#include "support/test_line.h"

namespace {

class Line : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(line.Ok()) << line.Why();
        port.SetPort(line.PortName());
        port.SetBaudRate(br115200);
    }
    void TearDown() override { port.ClosePort(); }
    // Waits until the port's receive queue holds `count` bytes.
    bool Received(std::int32_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (port.ReceivedCount() < count) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::string ErrorOf(TComPort& p) {
        try {
            p.OpenPort();
        } catch (const EComPort& e) {
            return e.what();
        }
        return "(opened)";
    }
    TestLine line;
    TComPort port;
};

}  // namespace

// A pseudo-terminal keeps the speed and the stop bits; Linux forces 8 data bits and no parity on
// it, so other data bits and parity are tried on drivers that have them (the lab, and the
// driver imitations of the POSIX backend's tests).
TEST_F(Line, SettingsReachTheDeviceAndReadBack) {
    const struct {
        TBaudRate baud;
        DWORD speed;
        TDataBits bits;
        TParityBits parity;
        TStopBits stop;
        BYTE byteSize, parityValue, stopValue;
    } cases[] = {
        {br115200, 115200, dbEight, prNone, sbOneStopBit, 8, NOPARITY, ONESTOPBIT},
        {br9600, 9600, dbEight, prNone, sbTwoStopBits, 8, NOPARITY, TWOSTOPBITS},
        {br57600, 57600, dbEight, prNone, sbOneStopBit, 8, NOPARITY, ONESTOPBIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        port.SetBaudRate(c.baud);
        port.SetDataBits(c.bits);
        port.Parity().SetBits(c.parity);
        port.SetStopBits(c.stop);
        port.OpenPort();
        DCB dcb{};
        dcb.DCBlength = kDcbLength;
        ASSERT_TRUE(GetCommState(port.Handle(), &dcb));
        EXPECT_EQ(dcb.BaudRate, c.speed);
        EXPECT_EQ(dcb.ByteSize, c.byteSize);
        EXPECT_EQ(dcb.Parity, c.parityValue);
        EXPECT_EQ(dcb.StopBits, c.stopValue);
        EXPECT_TRUE(DcbFlags(dcb) & DCB_BINARY);
        port.ClosePort();
    }
}

TEST_F(Line, AMissingPortAndASecondOpenerAreRefused) {
    TComPort missing;
    missing.SetPort(TestLine::MissingPortName());
    EXPECT_EQ(ErrorOf(missing), "Unable to open com port (Error: 2)");
    EXPECT_FALSE(missing.Connected());

    port.OpenPort();
    if (UnderWine())
        GTEST_SKIP() << "Wine gap: a second CreateFile on an open port succeeds; Windows refuses "
                        "it with ERROR_ACCESS_DENIED (5)";
    TComPort second;
    second.SetPort(line.PortName());
    EXPECT_EQ(ErrorOf(second), "Unable to open com port (Error: 5)");
}

TEST_F(Line, BytesPassUnchangedBothWays) {
    port.SetEvents({});
    port.OpenPort();
    const std::string raw("<a\0\xFF\r\n\r\x11\x13\x7F>", 11);
    EXPECT_EQ(port.WriteText(raw), static_cast<std::int32_t>(raw.size()));
    EXPECT_EQ(line.Read(raw.size()), raw);

    line.Write(raw);
    ASSERT_TRUE(Received(static_cast<std::int32_t>(raw.size())));
    char buffer[64];
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(port.ReadBytes(buffer, sizeof buffer))),
              raw);
    EXPECT_EQ(port.ReceivedCount(), 0);
}

TEST_F(Line, AReadEndsAtItsTotalTimeoutWithWhatCame) {
    port.SetEvents({});
    port.Timeouts().SetReadInterval(0);
    port.Timeouts().SetReadTotalMultiplier(0);
    port.Timeouts().SetReadTotalConstant(200);
    port.OpenPort();
    line.Write("abc");
    ASSERT_TRUE(Received(3));
    char buffer[16];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.ReadBytes(buffer, sizeof buffer), 3);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    if (UnderWine())
        GTEST_SKIP() << "Wine gap: an overlapped read that times out with 0 bytes fails with "
                        "ERROR_TIMEOUT (1460); Windows completes it with 0 bytes";
    EXPECT_EQ(port.ReadBytes(buffer, sizeof buffer), 0) << "a timeout is no error";
}

TEST_F(Line, APurgeDropsWhatWaitsToBeRead) {
    port.SetEvents({});
    port.OpenPort();
    line.Write("stale reply");
    ASSERT_TRUE(Received(11));
    ASSERT_TRUE(PurgeComm(port.Handle(), PURGE_RXCLEAR));
    EXPECT_EQ(port.ReceivedCount(), 0);
    line.Write("new");
    ASSERT_TRUE(Received(3));
    char buffer[16];
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(port.ReadBytes(buffer, sizeof buffer))),
              "new");
}

TEST_F(Line, TimeoutsWindowsRefusesAreRefused) {
    // An interval of MAXDWORD with a total constant of MAXDWORD is no valid combination.
    port.Timeouts().SetReadInterval(-1);
    port.Timeouts().SetReadTotalMultiplier(5);
    port.Timeouts().SetReadTotalConstant(-1);
    const std::string error = ErrorOf(port);
    if (UnderWine() && error == "(opened)")
        GTEST_SKIP() << "Wine gap: SetCommTimeouts takes MAXDWORD/x/MAXDWORD; Windows refuses it "
                        "with ERROR_INVALID_PARAMETER (87)";
    EXPECT_EQ(error, "SetCommTimeouts failed (Error: 87)");
    EXPECT_FALSE(port.Connected());
}

// The receive path and the links without the event thread: what the thread would hand over,
// the test hands over itself.
TEST_F(Line, TheFramerCutsWhatTheReceivePathTakes) {
    port.SetEvents({});
    TComDataPacket framer;
    framer.SetStartString("<");
    framer.SetStopString(">");
    framer.SetComPort(&port);
    std::vector<std::string> packets;
    framer.OnPacket = [&](TComponent*, const std::string& packet) { packets.push_back(packet); };
    port.OpenPort();
    auto deliverUntil = [&](std::size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (packets.size() < count && std::chrono::steady_clock::now() < end) {
            port.DeliverEvents({evRxChar});
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return packets.size() >= count;
    };
    line.Write("xx<GET_ALL;getIn=00000;home_ok=1;Pos=123456;ID=CTLSIM-1>y<a");
    ASSERT_TRUE(deliverUntil(1));
    line.Write("b>");
    ASSERT_TRUE(deliverUntil(2));
    EXPECT_EQ(packets, (std::vector<std::string>{
                           "GET_ALL;getIn=00000;home_ok=1;Pos=123456;ID=CTLSIM-1", "ab"}));
}

TEST_F(Line, TheEventThreadHandsEachPacketToTheMainThread) {
    // Under Wine every comm-event wait on a pseudo-terminal ends at once with 995 (the terminal
    // keeps no interrupt counters): the thread then looks at the receive queue instead.
    TComDataPacket framer;
    framer.SetStartString("<");
    framer.SetStopString(">");
    framer.SetComPort(&port);
    std::vector<std::string> packets;
    bool allOnMainThread = true;
    framer.OnPacket = [&](TComponent*, const std::string& packet) {
        packets.push_back(packet);
        allOnMainThread =
            allOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    port.OpenPort();
    line.Write("xx<GET_ALL;getIn=00000;home_ok=1;Pos=123456;ID=CTLSIM-1>y<a");
    line.Write("b>");
    ASSERT_TRUE(ServeUntil([&] { return packets.size() >= 2; }, 20000));
    EXPECT_EQ(packets, (std::vector<std::string>{
                           "GET_ALL;getIn=00000;home_ok=1;Pos=123456;ID=CTLSIM-1", "ab"}));
    EXPECT_TRUE(allOnMainThread);
}
