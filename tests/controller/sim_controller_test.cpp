/*
 * Drives the simulated controller directly with commands and millisecond timestamps. It checks the
 * GET_ALL reply, the homing delay, motion once homed, stored settings, and that the
 * malformed-report fault yields reports the station's parser rejects.
 */
#include "sim_controller.h"

#include <gtest/gtest.h>

#include "controller/status_report.h"
#include "text/convert_error.h"

namespace {

TEST(SimController, AnswersGetAllWithTheDocumentedReport) {
    SimController sim("CTLSIM-1", 1500);
    EXPECT_EQ(sim.Receive("GET_ALL", 0), "<GET_ALL;getIn=00000;home_ok=0;Pos=0;ID=CTLSIM-1>");
    EXPECT_EQ(sim.Receive("setSpeed5000 ", 0), std::nullopt);
    EXPECT_EQ(sim.Receive("garbage", 0), std::nullopt);
}

TEST(SimController, HomesAfterItsTimeAtTheHomeOffset) {
    SimController sim("C", 1000);
    sim.Receive("setZERO9872", 0);
    // With 1000 ms given at construction, goHOME at 100 reports home_ok from 1100 on, at the
    // setZERO offset of 9872.
    sim.Receive("goHOME", 100);
    EXPECT_FALSE(sim.HomeOk(1099));
    EXPECT_TRUE(sim.HomeOk(1100));
    EXPECT_EQ(sim.Position(1100), 9872);
    sim.Receive("goHOME", 2000);  // homing again clears home_ok meanwhile
    EXPECT_FALSE(sim.HomeOk(2500));
    EXPECT_TRUE(sim.HomeOk(3000));
}

TEST(SimController, MovesAtTheConfiguredSpeedOnceHomed) {
    SimController sim("C", 0);
    sim.Receive("setPos50000", 0);  // not homed: ignored
    EXPECT_EQ(sim.Position(500), 0);
    sim.Receive("goHOME", 500);
    sim.Receive("setSpeed20000 ", 500);
    sim.Receive("setPos10000", 500);
    // At setSpeed 20000, the 250 ms from 500 to 750 covers 5000 of the 10000 units.
    EXPECT_EQ(sim.Position(750), 5000);
    EXPECT_EQ(sim.Position(1000), 10000);
    EXPECT_EQ(sim.Position(5000), 10000);  // stops at the target
    sim.Receive("setPos-10000", 5000);
    EXPECT_EQ(sim.Position(5500), 0);
    // The setting is kept exactly as received, trailing blank included.
    EXPECT_EQ(sim.Setting("setSpeed"), "20000 ");
}

TEST(SimController, MalformedReportsFailTheStationsParser) {
    SimController sim("C", 0);
    sim.SetReportFault(ReportFault::kMalformed);
    for (int i = 0; i < 4; ++i) {
        const std::string r = sim.Report(0);
        ASSERT_TRUE(r.starts_with("<GET_ALL") && r.ends_with(">")) << r;
        std::vector<StatusItem> items;
        // The angle brackets are stripped first, since the parser takes only the packet's
        // contents.
        EXPECT_THROW(ReadStatusReport(r.substr(1, r.size() - 2), items), EConvertError) << r;
    }
}

}  // namespace
