// The FTDI adapter is pulled while the station polls through it, and plugged back: a real USB
// disconnect and reconnect as ftdi_sio sees them.

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <regex>

#include "lab_environment.h"

namespace {

class AdapterPullTest : public LabTest {
  protected:
    // A test that stops half-way leaves the adapter plugged in for the next one.
    void TearDown() override {
        LabTest::TearDown();
        if (Lab().AdapterPulled()) {
            Lab().PlugAdapter();
            Lab().WaitInGuest("test -c /dev/ttyUSB0", 30);
        }
    }
};

// The loss is shown once, the station does not spin while the adapter is away and still serves
// its event loop; once the adapter is plugged back, the station opens it again by itself,
// configures the line as at start-up and polls again, without a restart.
TEST_F(AdapterPullTest, PulledWhileThePollRunsIsShownOnceAndPollingResumesWhenPluggedBack) {
    StartController(kAdapter);
    const auto station = StartStation(kAdapter);
    ASSERT_TRUE(station);
    const std::vector<ExpectedCommand> startup = DefaultStartupCommands();
    ASSERT_GE(Commands(startup.size() + 3).size(), startup.size() + 3) << station->Output();

    Lab().PullAdapter();
    ASSERT_TRUE(Lab().WaitInGuest("! test -e /dev/ttyUSB0", 30)) << "ttyUSB0 stayed";
    ASSERT_TRUE(station->WaitForOutput("talvo: ", 30)) << "the pulled adapter was never reported\n"
                                                       << station->Output();
    const double cpu = station->CpuShare(3);
    EXPECT_LT(cpu, 0.25) << "CPU share while the adapter is away\n" << station->Output();
    const std::regex lost(R"(talvo: Порт /dev/ttyUSB0 потерян: [^\n]*\(Error: \d+\))");
    std::string output = station->Output();
    EXPECT_TRUE(std::regex_search(output, lost)) << output;
    EXPECT_EQ(station->CountLines("talvo: "), 1) << "the loss is shown once\n" << output;

    const std::size_t before = Commands(0).size();
    Lab().PlugAdapter();
    const auto plugged = std::chrono::steady_clock::now();
    ASSERT_TRUE(Lab().WaitInGuest("test -c /dev/ttyUSB0", 30)) << "ttyUSB0 did not come back";
    // The configuration of start-up, then the poll again.
    const std::vector<LogLine> line = Commands(before + startup.size() + 1);
    ASSERT_GE(line.size(), before + startup.size() + 1) << station->Output();
    const auto firstPoll = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < startup.size(); ++i)
        EXPECT_EQ(line[before + i].text, startup[i].text) << i;
    EXPECT_EQ(line[before + startup.size()].text, "GET_ALL");
    std::cout << "adapter plugged back -> first poll on the line within "
              << std::chrono::duration_cast<std::chrono::milliseconds>(firstPoll - plugged).count()
              << " ms" << std::endl;
    output = station->Output();
    EXPECT_EQ(station->CountLines("talvo: "), 2) << output;
    EXPECT_NE(output.find("talvo: связь с контроллером восстановлена: /dev/ttyUSB0"),
              std::string::npos)
        << output;

    const std::optional<int> status = station->Stop(30);
    ASSERT_TRUE(status) << "the station did not end on SIGTERM\n" << station->Output();
    EXPECT_EQ(*status, 0) << station->Output();
}

}  // namespace
