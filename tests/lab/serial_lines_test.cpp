// comterm and the station on real serial drivers: the 8250 driver of a 16550 UART (ttyS1) and
// ftdi_sio of an FTDI adapter (ttyUSB0), each against ctlsim on the line's host end.

#include <gtest/gtest.h>

#include "lab_environment.h"

namespace {

// What comterm and the station ask for (115200 baud, 8 data bits, no parity, one stop bit, no
// flow control) is what the driver took, as `printed` by line_settings.
void ExpectPlainLine(const std::string& printed) {
    const LineSettings plain{{"ispeed", "115200"}, {"ospeed", "115200"}, {"bits", "8"},
                             {"parity", "none"},   {"stopbits", "1"},    {"crtscts", "0"},
                             {"ixon", "0"},        {"ixoff", "0"}};
    const LineSettings took = ParseLineSettings(printed);
    for (const auto& [name, value] : plain) {
        const auto it = took.find(name);
        EXPECT_EQ(it == took.end() ? "(missing)" : it->second, value) << name << " in: " << printed;
    }
}

class SerialLineTest : public LabTest, public ::testing::WithParamInterface<LabLine> {};

TEST_P(SerialLineTest, ComtermPollsTheControllerAt115200) {
    const LabLine& line = GetParam();
    StartController(line);
    const GuestResult r =
        Lab().Run("sh " + ShellQuote(kGuestDir + "/comterm-poll.sh") + " " + ShellQuote(kComterm) +
                      " " + ShellQuote(kLineSettings) + " " + line.device,
                  90);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // comterm prints each packet without its start and stop strings.
    const std::string report =
        std::string("GET_ALL;getIn=00000;home_ok=0;Pos=0;ID=LAB-") + line.name + "\n";
    EXPECT_NE(r.output.find(report), std::string::npos) << r.output;
    const auto settings = r.output.rfind("settings: ");
    ASSERT_NE(settings, std::string::npos) << r.output;
    ExpectPlainLine(r.output.substr(settings + 10));

    const std::vector<LogLine> commands = Commands(1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].text, "GET_ALL");
}

// The start-up sequence reaches the controller whole: every command, in order, each followed
// by the silence the station keeps; then the poll. The driver holds the station's settings, and
// a stop signal ends the station with exit status 0 and no error on the way.
TEST_P(SerialLineTest, StationConfiguresThenPollsAndEndsCleanlyOnStop) {
    const LabLine& line = GetParam();
    StartController(line);
    const auto station = StartStation(line);
    ASSERT_TRUE(station);

    const std::vector<ExpectedCommand> expected = DefaultStartupCommands();
    const std::size_t polls = 3;
    const std::vector<LogLine> log = Commands(expected.size() + polls);
    ASSERT_GE(log.size(), expected.size() + polls) << station->Output();
    // ctlsim stamps a command when it has cut it, which can lag the first byte a little.
    constexpr std::uint64_t kStampLagMs = 20;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log[i].text, expected[i].text) << i;
        EXPECT_GE(log[i + 1].ms - log[i].ms, expected[i].silenceAfterMs - kStampLagMs)
            << "too close after " << expected[i].text;
    }
    for (std::size_t i = expected.size(); i < log.size(); ++i) EXPECT_EQ(log[i].text, "GET_ALL");

    ExpectPlainLine(Lab().Run(ShellQuote(kLineSettings) + " " + line.device).output);

    const std::optional<int> status = station->Stop(30);
    ASSERT_TRUE(status) << "the station did not end on SIGTERM\n" << station->Output();
    EXPECT_EQ(*status, 0) << station->Output();
    EXPECT_EQ(station->CountLines("talvo: "), 0) << station->Output();
}

INSTANTIATE_TEST_SUITE_P(Lines, SerialLineTest, ::testing::Values(kUart, kAdapter),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
