// Start-up: the configuration sequence, the poll, the profile list, and the failures that cut
// start-up short.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "station/profile_line.h"
#include "station/ui_text.h"
#include "store/settings_schema.h"
#include "support/station_fixture.h"
#include "text/cp1251.h"

namespace {

// The database values reach the line as commands in a fixed order, each at least 80 ms after the
// one before. SpeedZero keeps its trailing space in "setSpeed5000 ", and the last command is the
// first GET_ALL.
TEST_F(StationTest, StartupConfiguresTheControllerThenPollsEvery100ms) {
    StartSimulator();
    MakeDatabase({{"ZERO", "1.5"}, {"SpeedZero", "5000 "}, {"DIRECTION", "1"}});
    StartStation();
    for (const auto& c : dialogs.calls) ADD_FAILURE() << c.text.toStdString();

    std::vector<LogLine> line = Line();
    const std::vector<std::string> expected = {"setZERO1200", "setSpeed5000 ", "setAccel50000",
                                               "setjitter10", "EncDis0",       "EndstT0",
                                               "ACC_BAL0",    "DIRECTION1",    "GET_ALL"};
    ASSERT_GE(line.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(line[i].text, expected[i]) << i;
        if (i > 0) {
            EXPECT_GE(line[i].ms - line[i - 1].ms, 80u) << "too close: " << expected[i];
        }
    }
    // The report to the final GET_ALL has arrived before the window is shown.
    EXPECT_EQ(form->Curr_poz->text(), "0");
    EXPECT_EQ(Station().stationState.ControllerId, "CTLSIM-1");

    // After 650 ms more, every line past the start-up sequence is GET_ALL, and there are more than
    // three of them: the poll sends nothing else.
    Serve(650);
    auto polls = Line();
    ASSERT_GT(polls.size(), expected.size() + 3);
    for (size_t i = expected.size(); i < polls.size(); ++i) EXPECT_EQ(polls[i].text, "GET_ALL");

    // The profile list in its fixed layout, in the order the database returns the rows.
    ASSERT_EQ(ProfileCount(), static_cast<int>(SampleProfiles().size()));
    // Each row is built by ProfileListLine from the cp1251 name and the displacement, then decoded
    // from cp1251 for display.
    for (size_t i = 0; i < SampleProfiles().size(); ++i) {
        const auto& p = SampleProfiles()[i];
        EXPECT_EQ(form->ListBox1->item(static_cast<int>(i))->text(),
                  FromCp1251(ProfileListLine(Utf8ToCp1251(p.Name), p.Displacement)));
    }
    // No profile is selected at start, and both panels show "0000".
    EXPECT_EQ(form->ListBox1->currentRow(), -1);
    EXPECT_EQ(form->Panel2->text(), "0000");
    EXPECT_EQ(form->Panel3->text(), "0000");
}

// With no MV.GDB in the folder there is a single error naming it and no profiles. The port stays
// closed, yet the input sensor timer still runs.
TEST_F(StationTest, MissingDatabaseShowsOneErrorAndTheWindowStillOpens) {
    StartStation();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::kStandardError);
    EXPECT_TRUE(dialogs.calls[0].text.contains("MV.GDB")) << dialogs.calls[0].text.toStdString();
    EXPECT_EQ(ProfileCount(), 0);
    EXPECT_FALSE(Station().ComPort.Connected());
    EXPECT_TRUE(Station().InputSensor.isActive());
}

// "4k" for QTY_IMPULS fails conversion. Nothing reaches the line even after 300 ms, so start-up
// stopped before the port opened.
TEST_F(StationTest, ValueThatDoesNotConvertStopsStartupBeforeThePort) {
    StartSimulator();
    MakeDatabase({{"QTY_IMPULS", "4k"}});
    StartStation();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "'4k' is not a valid integer value.");
    EXPECT_FALSE(Station().ComPort.Connected());
    EXPECT_EQ(ProfileCount(), 0);
    Serve(300);
    EXPECT_TRUE(Line().empty());
}

// Error 2 is the system's "no such file". Unlike a missing database, the input sensor is not
// started. After 300 ms of serving there is still one box, so no retry raises another.
TEST_F(StationTest, MissingPortShowsThePortErrorOnceAndNothingIsEverSent) {
    MakeDatabase({{"COMPORT", "/dev/no-such-controller"}});
    StartStation();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text.toStdString(), "Unable to open com port (Error: 2)");
    EXPECT_FALSE(Station().ComPort.Connected());
    EXPECT_FALSE(Station().InputSensor.isActive());
    EXPECT_EQ(ProfileCount(), 0);
    Serve(300);
    EXPECT_EQ(dialogs.calls.size(), 1u);
}

}  // namespace
