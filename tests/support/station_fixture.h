#pragma once
// An operator station on a settings database in a temporary folder, talking to ctlsim on a
// pseudo-terminal, with its dialogs answered by the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "station/operator_window.h"
#include "support/test_connection.h"
#include "support/ctlsim_process.h"
#include "support/scoped_env.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

// The one QApplication of a widget test program (qt_app.h has the QCoreApplication one).
QApplication& WidgetTestApp();

// The commands ctlsim has received so far, with their times.
std::vector<LogLine> CommandsOnLine(const std::string& logPath);
// Only the commands that are not the status poll.
std::vector<LogLine> WithoutPolls(const std::vector<LogLine>& log);

class StationTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A settings database with the given values over the defaults; COMPORT names ctlsim's
    // device unless given.
    void MakeDatabase(const std::map<std::string, std::string>& values = {});
    // Makes the database one where the journal's table cannot be made (its name taken by a
    // view), as for a user without the right on a server.
    void TakeJournalName();
    void StartSimulator(const std::vector<std::string>& extra = {});
    // Builds the operator window in the database's folder and runs its start-up.
    void StartStation();
    // Serves the event loop until `done` or the deadline; false at the deadline.
    template <class Pred>
    bool WaitUntil(Pred done, int timeoutMs = 5000);
    void Serve(int ms);

    // The operator clicks line `row` of the profile list.
    void ChooseProfile(int row);

    std::vector<LogLine> Line() const { return CommandsOnLine(dir_.File("line.log")); }
    TStation& Station() { return form->station; }
    int ProfileCount() const;
    // Where the database is made and the station finds it.
    std::string DatabaseLocation() const;
    // A connection of the test's own to it.
    TestConnection Connect() const { return TestConnection(DatabaseLocation()); }

    TempFolder dir_;
    // What a station keeps past its end (the journal's spool) stays in the test's folder.
    std::optional<ScopedEnv> dataHome_;
    // Empty for MV.GDB in dir_ through the embedded engine, else a location on a server.
    std::string databaseLocation_;
    std::unique_ptr<CtlsimProcess> sim;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

template <class Pred>
bool StationTest::WaitUntil(Pred done, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (done()) return true;
        Serve(20);
    }
    return done();
}
