/*
 * Supports StationTest: a QApplication for the whole program, reading ctlsim's line log, and the
 * fixture's set-up steps. A test usually calls StartSimulator, then MakeDatabase, then
 * StartStation; MakeDatabase reads the simulator's device for COMPORT, so without a simulator the
 * port is COM1. SetUp points XDG_DATA_HOME into the test's folder, and TearDown destroys the
 * window, then the simulator, then restores that variable.
 */
#include "support/station_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QListWidget>
#include <fstream>
#include <sstream>

#include "controller/pause.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/lock_folder.h"
#include "store/settings_schema.h"
#include "store/statements.h"
#include "store/table_access.h"

QApplication& WidgetTestApp() {
    static int argc = 1;
    static char name[] = "station_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics go first at exit, and a QApplication that outlives
    // them crashes on its way out.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Each kept line is "<number>\t<text>", e.g. "1520\tGET_ALL" gives {1520, "GET_ALL"}; lines
// without a tab are skipped, a missing file gives an empty list, and a non-numeric prefix makes
// stoull throw.
std::vector<LogLine> CommandsOnLine(const std::string& logPath) {
    std::vector<LogLine> lines;
    std::ifstream in(logPath);
    std::string line;
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        lines.push_back({std::stoull(line.substr(0, tab)), line.substr(tab + 1)});
    }
    return lines;
}

std::vector<LogLine> WithoutPolls(const std::vector<LogLine>& log) {
    std::vector<LogLine> out;
    for (const auto& l : log)
        if (l.text != "GET_ALL") out.push_back(l);
    return out;
}

void StationTest::SetUp() {
    // The application must exist before TearDown or a test builds any widget.
    WidgetTestApp();
    EnsureLockFolder();
    dataHome_.emplace("XDG_DATA_HOME", dir_.File("data"));
}

void StationTest::TearDown() {
    form.reset();
    sim.reset();
    dataHome_.reset();
}

void StationTest::StartSimulator(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--log", dir_.File("line.log"), "--homing-ms", "200"};
    args.insert(args.end(), extra.begin(), extra.end());
    sim = std::make_unique<CtlsimProcess>(args);
}

void StationTest::MakeDatabase(const std::map<std::string, std::string>& values) {
    TNewDatabaseOptions options;
    options.ComPort = sim ? sim->device() : "COM1";
    options.Password = "Secret";
    CreateSettingsDatabase(DatabaseLocation(), options);
    // With no values, no test connection is opened.
    if (values.empty()) return;
    TestConnection db = Connect();
    TIBTransaction& tr = db.transaction;
    TIBQuery& q = db.query;
    // kUpdateParameter takes the value first and the key second.
    for (const auto& [key, value] : values) ChangeData(tr, q, kUpdateParameter, {value, key});
}

void StationTest::TakeJournalName() {
    TestConnection db = Connect();
    TIBTransaction& tr = db.transaction;
    TIBQuery& q = db.query;
    ChangeData(tr, q, "drop table journal", {});
    // The view keeps the name journal, so the station cannot create its table under it.
    ChangeData(tr, q, "create view journal (x) as select 1 from rdb$database", {});
}

void StationTest::StartStation() {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // FormCreate runs with the temporary folder as working directory, so anything it makes by a
    // relative path lands there; an ASSERT failure returns early without restoring the old
    // directory.
    ASSERT_EQ(chdir(dir_.File(".").c_str()), 0);
    form = std::make_unique<TForm1>(&dialogs);
    form->station.SetDatabaseLocation(databaseLocation_);
    form->FormCreate();
    ASSERT_EQ(chdir(old), 0);
}

void StationTest::Serve(int ms) {
    Pause(static_cast<std::uint32_t>(ms));
}

void StationTest::ChooseProfile(int row) {
    form->ListBox1->setCurrentRow(row);
    // setCurrentRow does not emit itemClicked, so the signal is emitted by hand to run the handler
    // a real click would.
    emit form->ListBox1->itemClicked(form->ListBox1->item(row));
}

std::string StationTest::DatabaseLocation() const {
    // An empty location means MV.GDB in the test's folder.
    return databaseLocation_.empty() ? dir_.File("MV.GDB") : databaseLocation_;
}

int StationTest::ProfileCount() const {
    return form->ListBox1->count();
}
