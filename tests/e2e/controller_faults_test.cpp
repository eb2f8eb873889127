// The controller misbehaves for a while: silent, garbage between its reports, or malformed
// reports. The station stays responsive, shows at most one error box at a time, and its memory
// stays flat. TALVO_DRILL_SECONDS stretches the drill (make soak runs it for a minute).

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "drill_measures.h"
#include "platform/tick.h"
#include "support/station_fixture.h"
#include "text/numtext.h"

namespace {

struct FaultCase {
    const char* mode;
    bool reportsArrive;  // the position keeps being shown
    bool errorsShown;    // the bad reports are shown
};

class ControllerFaultTest : public StationTest, public ::testing::WithParamInterface<FaultCase> {
  protected:
    // A box stays open for a while as the operator reads it; its own loop keeps serving the
    // station meanwhile, as a modal box does.
    void OperatorReadsEachBox() {
        dialogs.whileOpen = [this](const DialogCall&) {
            ++openBoxes_;
            maxOpenBoxes_ = std::max(maxOpenBoxes_, openBoxes_);
            Serve(1500);
            --openBoxes_;
        };
    }
    int openBoxes_ = 0;
    int maxOpenBoxes_ = 0;
};

TEST_P(ControllerFaultTest, StationStaysResponsiveAndFlat) {
    const FaultCase& fault = GetParam();
    StartSimulator({"--fault", fault.mode});
    MakeDatabase();
    OperatorReadsEachBox();
    StartStation();

    const int seconds = DrillSeconds(8);
    const std::uint64_t warmUpEnd = NowMs() + 2000;
    const std::uint64_t end = NowMs() + static_cast<std::uint64_t>(seconds) * 1000;
    std::int64_t warmKiB = 0;
    long double target = 0;
    size_t pollsBefore = Line().size();
    while (NowMs() < end) {
        if (!warmKiB && NowMs() >= warmUpEnd) warmKiB = ResidentKiB();
        // Responsive: each nudge takes effect at once, whatever the line does.
        form->SpeedButton3->click();
        if (!Station().Busy()) target += 1;
        ASSERT_EQ(form->Panel3->text().toStdString(), FormatGeneral(target));
        Serve(500);
    }
    const std::int64_t grownKiB = ResidentKiB() - warmKiB;
    // The operator is done reading: closing the station must not open boxes of its own.
    dialogs.whileOpen = nullptr;

    EXPECT_LE(maxOpenBoxes_, 1);
    if (fault.errorsShown) {
        // Every report is bad: one run, one box that says so.
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_TRUE(dialogs.calls[0].text.startsWith("Отчёт контроллера не прочитан ("))
            << dialogs.calls[0].text.toStdString();
        EXPECT_EQ(Station().stationState.HomeOk, 0);
    } else {
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.calls[0].text.toStdString();
    }
    // The poll went on throughout.
    EXPECT_GE(Line().size(), pollsBefore + static_cast<size_t>(seconds) * 5);
    if (fault.reportsArrive) {
        EXPECT_EQ(Station().stationState.ControllerId, "CTLSIM-1");
        EXPECT_EQ(form->LinkLine->text(), "Связь с контроллером: есть");
    } else if (!fault.errorsShown) {
        // Silence: the operator is told the position shown is not live.
        EXPECT_EQ(form->LinkLine->text(), "Связь с контроллером: нет ответа");
        EXPECT_EQ(form->HomedLine->text(), "Обнуление: неизвестно");
        EXPECT_TRUE(Station().Link().Stale(TickCount()));
    }
    if (!UnderAddressSanitizer()) {
        EXPECT_LT(grownKiB, 1024) << "resident memory grew";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ControllerFaultTest,
                         ::testing::Values(FaultCase{"silent", false, false},
                                           FaultCase{"garbage", true, false},
                                           FaultCase{"malformed", false, true}),
                         [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
