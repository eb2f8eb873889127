// The position a positioning reached, from the reports that follow its command: an axis that
// starts late, stands still on the way, never arrives, never leaves, or is stopped.

#include "station/reach_watch.h"

#include <gtest/gtest.h>

#include <vector>

#include "text/cp1251.h"

namespace {

// At `ms` after the command: a report of `mm`, or only the poll's tick when `mm` is negative.
struct Event {
    std::uint32_t ms;
    long double mm;
};

struct ReachCase {
    const char* what;
    std::vector<Event> events;
    long double expectedMm;
    std::uint32_t closedAtMs;  // the event that completes the row
};

constexpr long double kTick = -1;

// Target 100 mm, the axis at 0 before the command, reports every 100 ms unless said otherwise.
const ReachCase kCases[] = {
    {"starts 500 ms late",
     {{100, 0}, {300, 0}, {500, 0}, {600, 20}, {700, 60}, {800, 99.9L}},
     99.9L,
     800},
    {"stands 400 ms half-way",
     {{100, 10}, {200, 50}, {300, 50}, {400, 50}, {500, 50}, {600, 50}, {700, 80}, {800, 100}},
     100,
     800},
    {"reports every 10 ms and starts 150 ms late",
     {{10, 0}, {50, 0}, {100, 0}, {150, 0}, {160, 1}, {170, 2}, {2000, 99}, {2010, 100}},
     100,
     2010},
    {"stops short and stands 2 s",
     {{100, 20}, {200, 40}, {300, 40}, {2199, 40}, {2300, 40}},
     40,
     2300},
    {"never leaves its start: the position 30 s after the command",
     {{100, 0}, {29900, 0}, {29999, kTick}, {30000, kTick}},
     0,
     30000},
    {"stands at its start for 2 s before it goes, which is not arriving",
     {{100, 0}, {2500, 0}, {2600, 30}, {2700, 100}},
     100,
     2700},
    {"the tick alone never closes a moving axis at 30 s",
     {{100, 10}, {30000, kTick}, {30100, 20}, {30200, 100}},
     100,
     30200},
};

class Reach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(Reach, IsWhereTheAxisArrivedOrStoodStill) {
    const ReachCase& c = GetParam();
    // The tick counter wraps during every case.
    const std::uint32_t t0 = 0xFFFFF000u;
    TReachWatch watch;
    TJournalRow row;
    row.Profile = "P";
    watch.Start(row, 100, 0.0L, t0);
    for (const Event& e : c.events) {
        const std::optional<TJournalRow> done =
            e.mm == kTick ? watch.Tick(t0 + e.ms) : watch.Reported(e.mm, t0 + e.ms);
        if (e.ms < c.closedAtMs) {
            ASSERT_FALSE(done) << "closed early, at " << e.ms << " ms";
            continue;
        }
        ASSERT_TRUE(done) << "not closed at " << e.ms << " ms";
        EXPECT_EQ(done->Profile, "P");
        ASSERT_TRUE(done->ReachedMm);
        EXPECT_EQ(*done->ReachedMm, c.expectedMm);
        EXPECT_EQ(done->Detail, "");
        EXPECT_FALSE(watch.Watching());
        return;
    }
    FAIL() << "never closed";
}

INSTANTIATE_TEST_SUITE_P(Cases, Reach, ::testing::ValuesIn(kCases));

TEST(ReachWatch, WithinATenthOfTheTargetIsThereButTwoTenthsAreNot) {
    for (const auto& [mm, there] : std::vector<std::pair<long double, bool>>{
             {12.1L, true}, {12.2L, true}, {12.3L, true}, {12.0L, false}, {12.4L, false}}) {
        TReachWatch watch;
        watch.Start({}, 12.2L, 0.0L, 0);
        EXPECT_EQ(watch.Reported(mm, 100).has_value(), there) << static_cast<double>(mm);
    }
}

TEST(ReachWatch, AnInterruptionClosesWithTheLastPositionAndSaysSo) {
    const std::string interrupted = Utf8ToCp1251("прервано");
    TReachWatch watch;
    watch.Start({}, 100, 0.0L, 0);
    watch.Reported(0, 100);
    watch.Reported(35, 200);
    watch.Note("second copy withheld");
    const std::optional<TJournalRow> row = watch.Interrupt();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->ReachedMm, 35.0L);
    EXPECT_EQ(row->Detail, "second copy withheld; " + interrupted);
    EXPECT_FALSE(watch.Interrupt()) << "closed once";

    // Stopped before any report: the start is the last position known.
    watch.Start({}, 100, 7.0L, 1000);
    EXPECT_EQ(watch.Interrupt()->ReachedMm, 7.0L);
    // Nothing known at all.
    watch.Start({}, 100, std::nullopt, 2000);
    EXPECT_FALSE(watch.Interrupt()->ReachedMm);
}

TEST(ReachWatch, TimesCanBeShortened) {
    TReachWatch watch(TReachTimes{300, 500});
    watch.Start({}, 100, 0.0L, 0);
    EXPECT_FALSE(watch.Tick(499));
    ASSERT_TRUE(watch.Tick(500));
    watch.Start({}, 100, 0.0L, 0);
    watch.Reported(10, 100);
    EXPECT_FALSE(watch.Reported(10, 399));
    EXPECT_EQ(watch.Reported(10, 400)->ReachedMm, 10.0L);
}

}  // namespace
