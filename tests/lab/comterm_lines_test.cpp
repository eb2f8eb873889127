// comterm on real serial drivers: the 8250 driver of a 16550 UART (ttyS1) and ftdi_sio of an
// FTDI adapter (ttyUSB0), each against ctlsim on the line's host end, at speeds each driver
// takes and at one the UART cannot take.

#include <gtest/gtest.h>

#include "lab_environment.h"

namespace {

struct SpeedCase {
    LabLine line;
    int baud;
    bool taken;  // false: the driver keeps another speed, and the port refuses to open
};

void PrintTo(const SpeedCase& c, std::ostream* out) {
    *out << c.line.device << " at " << c.baud;
}

class ComtermLineTest : public LabTest, public ::testing::WithParamInterface<SpeedCase> {};

// A speed the driver takes carries the poll and its reply, and the driver reports that speed
// with 8N1 and no flow control. One it cannot take (a 16550 on its 1.8432 MHz clock stops at
// 115200; the 8250 driver keeps the speed it had) fails the open with error 87, and nothing
// reaches the line.
TEST_P(ComtermLineTest, PollsAtASpeedTheDriverTakesAndRefusesOneItCannot) {
    const SpeedCase& c = GetParam();
    StartController(c.line);
    const GuestResult r = Lab().Run(GuestScript("comterm-poll.sh") + " " + ShellQuote(kComterm) +
                                        " " + ShellQuote(kLineSettings) + " " + c.line.device +
                                        " " + std::to_string(c.baud),
                                    90);
    if (!c.taken) {
        EXPECT_NE(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("SetCommState function failed (Error: 87)"), std::string::npos)
            << r.output;
        EXPECT_TRUE(Commands(0).empty());
        return;
    }
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // comterm prints each packet without its start and stop strings.
    const std::string report =
        std::string("GET_ALL;getIn=00000;home_ok=0;Pos=0;ID=LAB-") + c.line.name + "\n";
    EXPECT_NE(r.output.find(report), std::string::npos) << r.output;
    const auto settings = r.output.rfind("settings: ");
    ASSERT_NE(settings, std::string::npos) << r.output;
    ExpectLineSettings(r.output.substr(settings + 10), c.baud);

    const std::vector<LogLine> commands = Commands(1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].text, "GET_ALL");
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, ComtermLineTest,
    ::testing::Values(SpeedCase{kUart, 115200, true}, SpeedCase{kAdapter, 115200, true},
                      SpeedCase{kUart, 230400, false}, SpeedCase{kAdapter, 230400, true},
                      SpeedCase{kAdapter, 250000, true}),
    [](const auto& info) {
        return std::string(info.param.line.name) + "_" + std::to_string(info.param.baud);
    });

}  // namespace

namespace {

// The serial devices as a technician sees them before filling COMPORT: the UART under its
// driver, the adapter with its USB ids; UARTs the kernel registered without hardware are left
// out.
TEST(ComtermList, ShowsTheMachinesSerialDevicesWithTheirDrivers) {
    const GuestResult r = Lab().Run(ShellQuote(kComterm) + " --list", 30);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("/dev/ttyS1    serial\n"), std::string::npos) << r.output;  // 8250_pnp
    EXPECT_NE(r.output.find("/dev/ttyUSB0  ftdi_sio  0403:6001"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("/dev/ttyS3"), std::string::npos) << r.output;
}

}  // namespace
