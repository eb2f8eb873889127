#pragma once
// The settings window over an operator station on a settings database in a temporary folder,
// with ctlsim on the line and the dialogs answered by the test.

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "settings/set_machine.h"
#include "settings/string_grid.h"
#include "support/station_fixture.h"

class SettingsTest : public StationTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the station (simulator and database made already) and its settings window hidden.
    void StartWithWindow();
    // The password step with the right password: the window is shown.
    void Open();

    // Data row of StringGrid1 holding `key`; 0 when none does.
    int ParameterRow(const std::string& key) const;
    QString ParameterValue(const std::string& key) const;
    // Data row of StringGrid2 whose name shows `name`; 0 when none does.
    int ProfileRow(const QString& name) const;
    // Grid rows below the header as shown: id, name, length.
    std::vector<std::vector<QString>> ProfileGridRows() const;
    std::vector<QString> ListLines() const;

    // Rows of a select run on the station's own connection, every column as text (UTF-8).
    std::vector<std::vector<std::string>> Select(const std::string& sql,
                                                 std::vector<std::string> params = {});
    std::string StoredValue(const std::string& key);

    // Runs an operator action in the settings window with these dialog answers queued; nothing
    // beyond them is answered (Cancel).
    void Answer(std::vector<std::optional<QString>> answers);
    std::vector<DialogCall> Errors() const { return dialogs.Of(DialogCall::kStandardError); }

    std::unique_ptr<TSet_Machine> window;
};
