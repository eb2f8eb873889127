// The status poll on the line: every 100 ms, a whole interval after the last command, and never
// closer than the command gap to another command, also when the station is held up.

#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <thread>

#include "support/line_writes.h"
#include "support/station_fixture.h"

namespace {

class PollTest : public StationTest {
  protected:
    void SetUp() override {
        StationTest::SetUp();
        StartSimulator();
        MakeDatabase();
        StartStation();
        ASSERT_TRUE(dialogs.calls.empty());
        writes = std::make_unique<LineWrites>(Station().ComPort);
    }
    void TearDown() override {
        writes.reset();
        StationTest::TearDown();
    }
    // Gaps in ms from each write of `first` to the write that follows it.
    std::vector<double> GapsAfter(const std::string& first, const std::string& next) const {
        std::vector<double> gaps;
        const auto& all = writes->All();
        for (size_t i = 1; i < all.size(); ++i)
            if (all[i - 1].text == first && all[i].text == next)
                gaps.push_back(all[i].ms - all[i - 1].ms);
        return gaps;
    }
    std::unique_ptr<LineWrites> writes;
};

TEST_F(PollTest, ATickHeldUpPushesTheNextOneAWholeIntervalBack) {
    // Now and then the station stalls right after a poll, so the next tick comes late; a tick on
    // the old schedule would then follow the late one within 60 to 80 ms.
    const int stalls[] = {120, 130, 140, 125};
    int polls = 0, stalled = 0;
    writes->onWrite = [&](const LineWrite& write) {
        if (write.text != "GET_ALL" || polls++ % 3 != 0 || stalled == 4) return;
        const int ms = stalls[stalled++];
        QTimer::singleShot(0, form.get(),
                           [ms] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    };
    ASSERT_TRUE(WaitUntil([&] { return stalled == 4; }));
    Serve(500);
    const std::vector<double> gaps = GapsAfter("GET_ALL", "GET_ALL");
    ASSERT_GE(gaps.size(), 12u);
    for (double gap : gaps) EXPECT_GE(gap, 100.0);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(PollTest, ACommandRightAfterAPollWaitsTheWholeGapAndThePollAWholeIntervalAfterIt) {
    // A homed controller (its reports between the two copies must say so), without the working
    // set that the first positioning after a homing sends.
    form->SpeedButton6->click();
    ASSERT_TRUE(WaitUntil([&] { return Station().stationState.HomeOk == 1; }));
    Station().stationState.HomingRequested = 0;
    bool chosen = false;
    writes->onWrite = [&](const LineWrite& write) {
        if (write.text != "GET_ALL" || chosen) return;
        chosen = true;
        // The operator's click is handled as soon as the poll's tick has returned.
        QTimer::singleShot(0, form.get(), [&] { ChooseProfile(0); });
    };
    ASSERT_TRUE(
        WaitUntil([&] { return chosen && GapsAfter("setPos5600", "GET_ALL").size() == 1; }));
    const std::vector<double> first = GapsAfter("GET_ALL", "setPos5600");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_GE(first[0], 50.0);
    EXPECT_GE(GapsAfter("setPos5600", "GET_ALL").at(0), 100.0);
    EXPECT_TRUE(dialogs.calls.empty());
}

}  // namespace
