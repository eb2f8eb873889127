// The station is killed outright right after a change was confirmed: after a restart the
// change is there. A change the database refused is not.

#include <gtest/gtest.h>

#include <QListWidget>
#include <filesystem>

#include "probe_process.h"
#include "store/settings_schema.h"
#include "support/station_fixture.h"

namespace {

// One parameterised case: the change arguments start with the probe's option, accepted says
// whether the database keeps the change, and name becomes the test's suffix.
struct ChangeCase {
    const char* name;
    std::vector<std::string> change;  // station_probe's change arguments
    bool accepted;
};

// A 300-character name, used for the profile the database is expected to refuse.
const std::string kLongName(300, 'N');

class KillAfterChangeTest : public StationTest, public ::testing::WithParamInterface<ChangeCase> {
  protected:
    bool HasProfile(const QString& name) {
        // Matches by prefix, so a list item holding more than the name still counts.
        for (int i = 0; i < form->ListBox1->count(); ++i)
            if (form->ListBox1->item(i)->text().startsWith(name)) return true;
        return false;
    }
};

TEST_P(KillAfterChangeTest, RestartShowsExactlyTheConfirmedChange) {
    const ChangeCase& c = GetParam();
    StartSimulator();
    MakeDatabase();
    std::vector<std::string> args{dir_.File(".")};
    args.insert(args.end(), c.change.begin(), c.change.end());
    {
        ProbeProcess station(args);
        // An accepted change is waited for until it is confirmed, a refused one only until the
        // probe is ready; then the probe is killed outright.
        ASSERT_TRUE(station.WaitForLine(c.accepted ? "CONFIRMED" : "READY"));
        station.Kill();
        EXPECT_EQ(station.Tagged("REFUSED").empty(), c.accepted);
    }

    StartStation();
    // Start-up ran to the end without a word: the database opened, the list was filled.
    ASSERT_GT(ProfileCount(), 0);
    for (const auto& d : dialogs.calls) ADD_FAILURE() << d.text.toStdString();
    const std::string& what = c.change[0];
    if (what == "--insert-profile") {
        // The name is cut to its first 20 characters before the prefix match in HasProfile.
        const QString name = QString::fromStdString(c.change[1]).left(20);
        EXPECT_EQ(HasProfile(name), c.accepted);
        EXPECT_EQ(ProfileCount(), static_cast<int>(SampleProfiles().size()) + (c.accepted ? 1 : 0));
    } else {
        // The reloaded MAX_L equals the requested value only if the change survived the kill.
        const std::string& value = Station().machineParameters.MAX_L;
        EXPECT_EQ(value == c.change[2], c.accepted) << value;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KillAfterChangeTest,
    ::testing::Values(
        ChangeCase{"ProfileAdded", {"--insert-profile", "Импост 72", "1234.5"}, true},
        ChangeCase{"ParameterChanged", {"--set-parameter", "MAX_L", "2500"}, true},
        ChangeCase{"ProfileRefused", {"--insert-profile", kLongName, "100"}, false},
        ChangeCase{"ParameterRefused", {"--set-parameter", "MAX_L", std::string(300, '9')}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
