// The port on a real pseudo-terminal: opening, configuring, writing and reading bytes.

#include <asm/termbits.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <thread>

#include "serial/com_port.h"
#include "support/pty_pair.h"

namespace {
class PortOnPty : public ::testing::Test {
  protected:
    // Every test starts from a working pseudo-terminal. The port is pointed at its path with an
    // empty event set before any test opens it.
    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        port.SetPort(pty.Path());
        port.SetEvents({});
    }
    // Reads the line settings back from the master side with TCGETS2, so the checks see what the
    // kernel holds rather than what the port stored. A failing ioctl leaves the zeroed struct.
    termios2 Line() {
        termios2 t{};
        ioctl(pty.Master(), TCGETS2, &t);
        return t;
    }
    PtyPair pty;
    TComPort port;
};
}  // namespace

TEST_F(PortOnPty, OpensAndConfiguresTheDevice) {
    // brCustom makes the port take its rate from SetCustomBaudRate, which the termios2 struct then
    // carries as 250000 in c_ospeed.
    port.SetBaudRate(brCustom);
    port.SetCustomBaudRate(250000);
    port.SetStopBits(sbTwoStopBits);
    port.FlowControl().SetFlowControl(fcSoftware);
    port.OpenPort();
    termios2 t = Line();
    EXPECT_EQ(t.c_ospeed, 250000u);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_FALSE(t.c_iflag & IXOFF) << "the port sends XOFF by its queue's limits itself";
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO)) << "raw: bytes pass unchanged";
    // A setting changed while the port is open is expected on the line without reopening. Flow
    // control behaves the same a few lines below.
    port.SetBaudRate(br115200);
    EXPECT_EQ(Line().c_ospeed, 115200u) << "an open port re-applies at once";
    port.FlowControl().SetFlowControl(fcHardware);
    EXPECT_TRUE(Line().c_cflag & CRTSCTS);
}

TEST_F(PortOnPty, WritesAndReadsBytes) {
    port.OpenPort();
    EXPECT_EQ(port.WriteText("setPos12345\r\n"), 13);
    EXPECT_EQ(pty.Read(13), "setPos12345\r\n");
    // The explicit length 9 keeps the embedded NUL in the string, so a zero byte and 0xFF travel
    // among the text.
    pty.Write(std::string("<Pos:1\0\xFF>", 9));
    // The bytes travel through the kernel; wait for them by count, not by time.
    for (int i = 0; i < 2000 && port.ReceivedCount() < 9; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(port.ReceivedCount(), 9);
    char buffer[64];
    EXPECT_EQ(port.ReadBytes(buffer, sizeof buffer), 9);
    EXPECT_EQ(std::string(buffer, 9), std::string("<Pos:1\0\xFF>", 9));
    EXPECT_EQ(port.ReadBytes(buffer, sizeof buffer), 0) << "nothing waits: returns at once";
}

TEST_F(PortOnPty, ASecondOpenerIsRefusedAndAMissingDeviceNamed) {
    port.OpenPort();
    TComPort second;
    second.SetPort(pty.Path());
    try {
        second.OpenPort();
        FAIL();
    } catch (const EComPort& e) {
        // Opening a device the first port already holds fails, and the exception's message carries
        // the OS error number, here 5.
        EXPECT_STREQ(e.what(), "Unable to open com port (Error: 5)");
    }
    TComPort missing;
    missing.SetPort("/dev/no-such-serial-device");
    try {
        missing.OpenPort();
        FAIL();
    } catch (const EComPort& e) {
        // Error 2 is ENOENT, since the path does not exist. The exception carries the OS code and
        // the port's own code separately.
        EXPECT_STREQ(e.what(), "Unable to open com port (Error: 2)");
        EXPECT_EQ(e.OsError(), 2);
        EXPECT_EQ(e.PortError(), 1);
    }
    // Once the first port closes, the device opens for the other one.
    port.ClosePort();
    second.OpenPort();
    EXPECT_TRUE(second.Connected());
}
