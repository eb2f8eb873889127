// The station on real serial drivers: the 8250 driver of a 16550 UART (ttyS1) and ftdi_sio of
// an FTDI adapter (ttyUSB0), each against ctlsim on the line's host end.

#include <gtest/gtest.h>

#include "lab_environment.h"

namespace {

class StationLineTest : public LabTest, public ::testing::WithParamInterface<LabLine> {};

// The start-up sequence reaches the controller whole: every command, in order, each followed
// by the silence the station keeps; then the poll. The driver holds the station's settings, and
// a stop signal ends the station with exit status 0 and no error on the way.
TEST_P(StationLineTest, StationConfiguresThenPollsAndEndsCleanlyOnStop) {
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

    ExpectLineSettings(Lab().Run(ShellQuote(kLineSettings) + " " + line.device).output, 115200);

    const std::optional<int> status = station->Stop(30);
    ASSERT_TRUE(status) << "the station did not end on SIGTERM\n" << station->Output();
    EXPECT_EQ(*status, 0) << station->Output();
    EXPECT_EQ(station->CountLines("talvo: "), 0) << station->Output();
}

INSTANTIATE_TEST_SUITE_P(Lines, StationLineTest, ::testing::Values(kUart, kAdapter),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
