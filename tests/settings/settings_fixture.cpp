/*
 * Helpers shared by the settings tests. SetUp installs a guard against endless dialogs,
 * StartWithWindow builds the station and attaches a hidden settings window to it, and Open passes
 * the password step. The other helpers read back what the grids, the operator list and the
 * database hold. Grid rows count the header as row 0 while item() takes model rows from 0, hence
 * the r - 1 offsets. Database reads run on the station's own connection and transaction and are
 * turned from Windows-1251 into UTF-8.
 */
#include "settings_fixture.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include "station/ui_text.h"
#include "store/ib_query.h"
#include "store/table_access.h"
#include "text/cp1251.h"

void SettingsTest::SetUp() {
    StationTest::SetUp();
    // A text box that comes back while it gives an empty text would spin forever on a script
    // that ran out of answers; end such a test with an error instead.
    dialogs.whileOpen = [this](const DialogCall&) {
        // After 200 recorded calls the test ends with an exception instead of hanging.
        if (dialogs.calls.size() > 200) throw std::runtime_error("dialog loop");
    };
}

void SettingsTest::TearDown() {
    // The window is built from the form's station, dialogs and errors, so it is destroyed before
    // the base tear-down.
    window.reset();
    StationTest::TearDown();
}

void SettingsTest::StartWithWindow() {
    StartStation();
    window = std::make_unique<TSet_Machine>(form->station, form->Dialogs(), form->Errors());
    form->SetSettingsWindow(window.get());
}

void SettingsTest::Open() {
    // "Secret" is the password the tests expect to find stored in the default database.
    dialogs.answers.push_back(QStringLiteral("Secret"));
    form->SpeedButton5->click();
    ASSERT_TRUE(window->isVisible());
}

int SettingsTest::ParameterRow(const std::string& key) const {
    // Starts at 1 to skip the header; 0 means not found, which callers assert against.
    for (int r = 1; r < window->StringGrid1->RowCount(); ++r)
        if (window->StringGrid1->Cell(0, r) == key) return r;
    return 0;
}

QString SettingsTest::ParameterValue(const std::string& key) const {
    int row = ParameterRow(key);
    // The item text is what is shown (asterisks for PWD), unlike Cell, which gives the value kept
    // for editing.
    return row ? window->StringGrid1->item(row - 1, 2)->text() : QString();
}

int SettingsTest::ProfileRow(const QString& name) const {
    for (int r = 1; r < window->StringGrid2->RowCount(); ++r)
        if (window->StringGrid2->item(r - 1, 1)->text() == name) return r;
    return 0;
}

std::vector<std::vector<QString>> SettingsTest::ProfileGridRows() const {
    std::vector<std::vector<QString>> rows;
    const TStringGrid& grid = *window->StringGrid2;
    // rowCount() counts model rows without the header, unlike RowCount().
    for (int r = 0; r < grid.rowCount(); ++r)
        rows.push_back({grid.item(r, 0)->text(), grid.item(r, 1)->text(), grid.item(r, 2)->text()});
    return rows;
}

std::vector<QString> SettingsTest::ListLines() const {
    std::vector<QString> lines;
    for (int i = 0; i < form->ListBox1->count(); ++i)
        lines.push_back(form->ListBox1->item(i)->text());
    return lines;
}

std::vector<std::vector<std::string>> SettingsTest::Select(const std::string& sql,
                                                           std::vector<std::string> params) {
    TIBQuery query(Station().IBDatabase1, Station().IBTransaction1);
    std::vector<std::vector<std::string>> rows;
    query.SetSQL(sql);
    query.SetParams(std::move(params));
    query.Open();
    while (!query.Eof()) {
        std::vector<std::string> row;
        for (unsigned i = 0; i < query.FieldCount(); ++i)
            row.push_back(Cp1251ToUtf8(query.Fields(i).AsString()));
        rows.push_back(row);
        query.Next();
    }
    query.Close();
    return rows;
}

std::string SettingsTest::StoredValue(const std::string& key) {
    auto rows = Select("select v.var_str from variables v where v.kods = ?", {key});
    // Any count other than one row gives "<n rows>", so a comparison fails with a readable value.
    return rows.size() == 1 ? rows[0][0] : "<" + std::to_string(rows.size()) + " rows>";
}

void SettingsTest::Answer(std::vector<std::optional<QString>> answers) {
    // std::nullopt in the queue means Cancel; the recorded calls are cleared so counts start from
    // this action.
    dialogs.answers.assign(answers.begin(), answers.end());
    dialogs.calls.clear();
}
