// The soak: the station polls ctlsim every 100 ms for SOAK_MINUTES (default 60) with a
// positioning every few seconds, while busy processes keep every core loaded (SOAK_LOAD per
// core, default 1; 0 for a quiet machine). Run by `make soak`, never by `make test`.
//
// Passes when no error was shown, resident memory grew by less than 1 MiB after the warm-up,
// the CPU share stayed low, and every two commands the station wrote stood at least the command
// gap apart on the line (two polls a whole interval), with ctlsim's log holding the same
// commands.

#include <gtest/gtest.h>

#include <QListWidget>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "cpu_load.h"
#include "line_drill.h"

namespace {

int SoakMinutes() {
    const char* text = std::getenv("SOAK_MINUTES");
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : 60;
}

int SoakLoadPerCore() {
    const char* text = std::getenv("SOAK_LOAD");
    return text ? std::atoi(text) : 1;
}

class SoakTest : public LineDrillTest {};

TEST_F(SoakTest, HourOfPollingAndPositioning) {
    ASSERT_NO_FATAL_FAILURE(StartHomedStation());

    std::optional<CpuLoad> load;
    if (SoakLoadPerCore() > 0) load.emplace(SoakLoadPerCore());
    const std::uint64_t length = static_cast<std::uint64_t>(SoakMinutes()) * 60000;
    const std::uint64_t start = NowMs();
    const std::uint64_t warmUpEnd = start + std::min<std::uint64_t>(60000, length / 10);
    std::int64_t warmKiB = 0, peakKiB = 0;
    double warmCpu = 0;
    std::uint64_t warmAt = 0;
    int positionings = 0;
    for (int row = 0; NowMs() - start < length; row = (row + 1) % ProfileCount()) {
        ChooseProfile(row);
        ++positionings;
        // A few seconds between positionings, never in step with the poll.
        Serve(2000 + (positionings * 137) % 1500);
        if (!warmKiB && NowMs() >= warmUpEnd) {
            warmKiB = ResidentKiB();
            warmCpu = CpuSeconds();
            warmAt = NowMs();
        }
        peakKiB = std::max(peakKiB, ResidentKiB());
        ASSERT_TRUE(dialogs.calls.empty()) << dialogs.calls[0].text.toStdString();
    }
    const std::int64_t grownKiB = ResidentKiB() - warmKiB;
    const double cpuShare = (CpuSeconds() - warmCpu) / ((NowMs() - warmAt) / 1000.0);
    const int busy = load ? load->Processes() : 0;
    load.reset();
    const LineFigures line = QuietLineFigures();
    std::printf("soak: %d min beside %d busy processes, %d positionings\n", SoakMinutes(), busy,
                positionings);
    std::printf("soak: %s\n", Describe(line).c_str());
    std::printf(
        "soak: resident %lld KiB after warm-up, %+lld KiB at the end, peak %lld KiB; "
        "CPU %.2f%% of one core\n",
        static_cast<long long>(warmKiB), static_cast<long long>(grownKiB),
        static_cast<long long>(peakKiB), cpuShare * 100);

    EXPECT_LT(grownKiB, 1024);
    EXPECT_LT(cpuShare, 0.10);
    EXPECT_GE(line.closestMs, 50.0);
    EXPECT_GE(line.closestPollsMs, 100.0);
    EXPECT_TRUE(line.sameCommands);
    EXPECT_GE(line.commands, static_cast<size_t>(SoakMinutes()) * 60 * 8);
}

}  // namespace
