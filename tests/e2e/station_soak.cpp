// The soak: the station polls ctlsim every 100 ms for SOAK_MINUTES (default 60) with a
// positioning every few seconds. Run by `make soak`, never by `make test`.
//
// Passes when no error was shown, resident memory grew by less than 1 MiB after the warm-up,
// the CPU share stayed low, and every two commands on the line stood well apart in ctlsim's log.

#include <gtest/gtest.h>

#include <QListWidget>
#include <cstdio>
#include <cstdlib>

#include "drill_measures.h"
#include "support/station_fixture.h"

namespace {

// Commands closer than this on the line could run into each other at the controller, which
// only sees the pauses between them.
constexpr std::uint64_t kWellSpacedMs = 30;

int SoakMinutes() {
    const char* text = std::getenv("SOAK_MINUTES");
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : 60;
}

class SoakTest : public StationTest {};

TEST_F(SoakTest, HourOfPollingAndPositioning) {
    StartSimulator();
    MakeDatabase();
    StartStation();
    form->SpeedButton6->click();
    ASSERT_TRUE(WaitUntil([&] { return Station().stationState.HomeOk == 1; }, 10000));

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

    const std::vector<LogLine> line = Line();
    std::uint64_t closest = UINT64_MAX;
    size_t crowded = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        const std::uint64_t gap = line[i].ms - line[i - 1].ms;
        closest = std::min(closest, gap);
        if (gap >= kWellSpacedMs) continue;
        if (++crowded <= 5)
            std::printf("soak: crowded: %s then %s after %llu ms\n", line[i - 1].text.c_str(),
                        line[i].text.c_str(), static_cast<unsigned long long>(gap));
    }
    std::printf(
        "soak: %d min, %d positionings, %zu commands on the line, closest %llu ms, "
        "%zu closer than %llu ms\n",
        SoakMinutes(), positionings, line.size(), static_cast<unsigned long long>(closest), crowded,
        static_cast<unsigned long long>(kWellSpacedMs));
    std::printf(
        "soak: resident %lld KiB after warm-up, %+lld KiB at the end, peak %lld KiB; "
        "CPU %.2f%% of one core\n",
        static_cast<long long>(warmKiB), static_cast<long long>(grownKiB),
        static_cast<long long>(peakKiB), cpuShare * 100);

    EXPECT_LT(grownKiB, 1024);
    EXPECT_LT(cpuShare, 0.10);
    EXPECT_EQ(crowded, 0u);
    EXPECT_GE(line.size(), static_cast<size_t>(SoakMinutes()) * 60 * 8);
}

}  // namespace
