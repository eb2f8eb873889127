// The line dies under a running station, as when the USB adapter is pulled: the controller's
// end of the pseudo-terminal closes.

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <chrono>

#include "drill_measures.h"
#include "support/station_fixture.h"

namespace {

class LineDiesTest : public StationTest {};

TEST_F(LineDiesTest, OneErrorNoSpinningWindowWorksPositioningRefusedCloseQuick) {
    StartSimulator();
    MakeDatabase();
    StartStation();
    ASSERT_TRUE(dialogs.calls.empty());
    form->SpeedButton6->click();  // homed, so a positioning would reach the line
    ASSERT_TRUE(WaitUntil([&] { return Station().stationState.HomeOk == 1; }, 10000));

    sim->Stop();  // ctlsim's end of the line closes with it
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.calls.empty(); }, 10000))
        << "the dead line was never reported";

    // The operator sees it once, however long the dead line stays; the station does not spin.
    const double cpuBefore = CpuSeconds();
    const std::uint64_t wallBefore = NowMs();
    Serve(3000);
    const double cpuShare = (CpuSeconds() - cpuBefore) / ((NowMs() - wallBefore) / 1000.0);
    EXPECT_LT(cpuShare, 0.25) << "CPU share while the line is dead";
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::kStandardError);
    EXPECT_TRUE(dialogs.calls[0].text.startsWith("WriteFile function failed (Error: "))
        << dialogs.calls[0].text.toStdString();

    // The window still works: the length buttons change the target.
    form->SpeedButton3->click();
    EXPECT_EQ(form->Panel3->text(), "1");

    // A positioning is refused with the line's own reason, once, and nothing hangs.
    dialogs.calls.clear();
    ChooseProfile(2);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].text.startsWith("WriteFile function failed (Error: "))
        << dialogs.calls[0].text.toStdString();
    EXPECT_FALSE(Station().Busy());
    EXPECT_TRUE(Station().InputSensor.isActive());

    const auto closeStart = std::chrono::steady_clock::now();
    form.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closeStart, std::chrono::seconds(3));
}

}  // namespace
