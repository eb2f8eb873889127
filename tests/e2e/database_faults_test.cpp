// The settings database is missing, not a database, locked by another station, or read-only.
// Start-up shows one clear error and the window opens; a change the database refuses changes
// nothing.

#include <gtest/gtest.h>

#include <QListWidget>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "probe_process.h"
#include "store/database_error.h"
#include "store/statements.h"
#include "store/table_access.h"
#include "support/station_fixture.h"

namespace {

class DatabaseFaultTest : public StationTest {
  protected:
    // Start-up was cut short at the database: one standard error box, the window opens without
    // profiles and without a port.
    void ExpectOneErrorAndAWindow(const char* expected) {
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].kind, DialogCall::kStandardError);
        EXPECT_TRUE(dialogs.calls[0].text.contains(expected))
            << dialogs.calls[0].text.toStdString();
        form->show();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(ProfileCount(), 0);
        EXPECT_FALSE(Station().ComPort.Connected());
        Serve(300);
        EXPECT_EQ(dialogs.calls.size(), 1u);
    }
};

TEST_F(DatabaseFaultTest, MissingFile) {
    StartStation();
    ExpectOneErrorAndAWindow("MV.GDB");
}

TEST_F(DatabaseFaultTest, FileThatIsNotADatabase) {
    std::ofstream(dir_.File("MV.GDB")) << "these are the operator's notes, not a database\n";
    StartStation();
    ExpectOneErrorAndAWindow("MV.GDB");
}

TEST_F(DatabaseFaultTest, DatabaseHeldByAnotherStation) {
    StartSimulator();
    MakeDatabase();
    ProbeProcess other({dir_.File(".")});
    ASSERT_TRUE(other.WaitForLine("READY"));
    StartStation();
    ExpectOneErrorAndAWindow("MV.GDB");
    // The other station is undisturbed and ends normally.
    EXPECT_TRUE(other.Tagged("DIALOG").empty());
    EXPECT_EQ(other.Finish(), 0);
}

TEST_F(DatabaseFaultTest, ReadOnlyDatabaseStartsAndRefusesChangesWithoutChangingAnything) {
    StartSimulator();
    MakeDatabase();
    const std::string gfix = "gfix -mode read_only '" + dir_.File("MV.GDB") + "' -user SYSDBA";
    ASSERT_EQ(std::system(gfix.c_str()), 0);
    StartStation();
    ASSERT_TRUE(dialogs.calls.empty()) << dialogs.calls[0].text.toStdString();
    const int profiles = ProfileCount();
    ASSERT_GT(profiles, 0);
    const std::string maxL = Station().machineParameters.MAX_L;

    TStation& s = Station();
    EXPECT_THROW(ChangeData(s.IBTransaction1, s.IBQuery1, kInsertProfile, {"New", "100.5"}),
                 EDatabaseError);
    EXPECT_THROW(ChangeData(s.IBTransaction1, s.IBQuery1, kUpdateParameter, {"1", "MAX_L"}),
                 EDatabaseError);
    s.FillProfileList();
    s.ReloadParameters();
    EXPECT_EQ(ProfileCount(), profiles);
    EXPECT_EQ(s.machineParameters.MAX_L, maxL);
    // Still working: the poll goes on.
    const size_t polls = Line().size();
    EXPECT_TRUE(WaitUntil([&] { return Line().size() > polls + 2; }));
}

}  // namespace
