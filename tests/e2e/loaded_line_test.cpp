// The line on a loaded machine: with busy processes on every core, the station's commands stay
// at least the command gap apart and its polls a whole interval apart, while the operator
// positions the machine now and then. `make test` runs it alone, so the load slows no other
// test.

#include <gtest/gtest.h>

#include <cstdio>

#include "cpu_load.h"
#include "line_drill.h"

namespace {

class LoadedLineTest : public LineDrillTest {};

TEST_F(LoadedLineTest, CommandsStayApartWhileEveryCoreIsBusy) {
    ASSERT_NO_FATAL_FAILURE(StartHomedStation());
    {
        CpuLoad load;
        const std::uint64_t end = NowMs() + static_cast<std::uint64_t>(DrillSeconds(10)) * 1000;
        for (int n = 0; NowMs() < end; ++n) {
            ChooseProfile(n % ProfileCount());
            // Never in step with the poll, so some choices come right after one.
            Serve(300 + (n * 137) % 400);
        }
    }
    const LineFigures line = QuietLineFigures();
    std::printf("loaded line: %s\n", Describe(line).c_str());
    for (const auto& c : dialogs.calls) ADD_FAILURE() << c.text.toStdString();
    EXPECT_GE(line.commands, 40u);
    EXPECT_GE(line.closestMs, 50.0);
    EXPECT_GE(line.closestPollsMs, 100.0);
    EXPECT_TRUE(line.sameCommands);
}

}  // namespace
