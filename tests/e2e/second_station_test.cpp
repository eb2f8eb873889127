// A second station, in a process of its own, opens the port the first one holds.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <filesystem>

#include "probe_process.h"
#include "support/station_fixture.h"

namespace {

class SecondStationTest : public StationTest {};

TEST_F(SecondStationTest, GetsThePortErrorWithTheOsCodeAndTheFirstKeepsWorking) {
    StartSimulator();
    MakeDatabase();
    // Its own copy of the settings: each station holds its database for itself.
    TempFolder secondDir;
    std::filesystem::copy_file(dir_.File("MV.GDB"), secondDir.File("MV.GDB"));
    StartStation();
    ASSERT_TRUE(dialogs.calls.empty());

    ProbeProcess second({secondDir.File(".")});
    ASSERT_TRUE(second.WaitForLine("READY"));
    EXPECT_EQ(second.Tagged("DIALOG"),
              std::vector<std::string>{"Unable to open com port (Error: 5)"});

    // The first still polls, and still positions the axis.
    form->SpeedButton6->click();
    ASSERT_TRUE(WaitUntil([&] { return Station().stationState.HomeOk == 1; }, 10000));
    const size_t before = WithoutPolls(Line()).size();
    ChooseProfile(3);
    EXPECT_TRUE(WaitUntil([&] { return WithoutPolls(Line()).size() >= before + 2; }));
    EXPECT_EQ(WithoutPolls(Line()).back().text.rfind("setPos", 0), 0u);
    EXPECT_TRUE(WaitUntil([&] { return form->Curr_poz->text() == "12,5"; }, 10000))
        << form->Curr_poz->text().toStdString();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(second.Finish(), 0);
}

}  // namespace
