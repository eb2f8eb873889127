#include "settings/machine_settings.h"

#include "controller/machine_parameters.h"
#include "settings/settings_host.h"
#include "settings/settings_text.h"
#include "settings/settings_view.h"
#include "settings/text_grid.h"
#include "station/dialogs.h"
#include "station/error_reporter.h"
#include "station/ui_text.h"
#include "store/ib_database.h"
#include "store/ib_transaction.h"
#include "store/orders.h"
#include "store/statements.h"
#include "store/table_access.h"
#include "text/convert_error.h"
#include "text/numtext.h"

namespace {

const QString kNewProfileCaption = QStringLiteral("Добавление нового профиля");
const QString kNewProfileName = QStringLiteral("Импост WDS 58 мм");
const QString kNewProfileLength = QStringLiteral("7");
const QString kEditProfileCaption = QStringLiteral("Редактирование профиля");
const QString kLengthPrompt = QStringLiteral("Введите длину фрезеровки");
const QString kNothingChanged = QStringLiteral("Ничего не меняем");

// Numbers go into the database with a decimal point, whatever the operator typed.
std::string WithPoints(const std::string& text) {
    return ReplaceChar(text, ',', '.');
}

// A parameter change as the journal keeps it: the key, the old and the new value; the password
// never in clear.
TJournalRow ParameterChangeRow(const std::string& key, const std::string& before,
                               const std::string& after) {
    TJournalRow row;
    row.Kind = TJournalKind::kParameter;
    row.Detail =
        key + ": " + (IsPasswordKey(key) ? std::string("changed") : before + " -> " + after);
    return row;
}

// A profile change: its name and length (as typed, a comma or a point).
TJournalRow ProfileRow(TJournalKind kind, const std::string& name, const std::string& length) {
    TJournalRow row;
    row.Kind = kind;
    row.Profile = name;
    try {
        row.TargetMm = ParseFloat(ReplaceChar(length, '.', kDecimalSeparator));
    } catch (const EConvertError&) {
        // The database took it as it was typed; the row keeps the name.
    }
    return row;
}

}  // namespace

TMachineSettings::TMachineSettings(TSettingsHost& host, TSettingsView& view, TDialogs& dialogs,
                                   TErrorReporter& errors)
    : IBSQL(host.Database(), host.Transaction()),
      host_(host),
      view_(view),
      dialogs_(dialogs),
      errors_(errors) {}

template <class F>
void TMachineSettings::OperatorAction(F&& action) {
    // Commands on the line must not run into each other; the station's own controls drop
    // actions in the same way while it pauses.
    if (host_.Busy()) return;
    errors_.Guard(action);
}

void TMachineSettings::FormShow() {
    errors_.Guard([this] {
        view_.FocusPanel();
        view_.ShowFullScreen(FromCp1251(host_.StationName()), host_.FullScreen());
        FillParameterGrid();
        FillProfileGrid();
        // Another station on the same server may have changed the profiles meanwhile.
        host_.FillProfileList();
    });
}

void TMachineSettings::FillParameterGrid() {
    TTextGrid& grid = view_.ParameterGrid();
    // The grid is sized from the last parameter load. The rows are then read completely before
    // any cell is touched, so a failing read leaves the cells as they were.
    grid.SetRowCount(host_.Parameters().ParameterRowCount + 1);
    struct Row {
        std::string key, name, value;
    };
    std::vector<Row> rows;
    ReadTable(IBSQL, kSelectParameterRows, [&](TIBQuery& q) {
        rows.push_back({q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsString()});
    });
    grid.SetCell(0, 0, ToCp1251(QStringLiteral("Параметр")), false);
    grid.SetCell(1, 0, ToCp1251(QStringLiteral("Наименование")), false);
    grid.SetCell(2, 0, ToCp1251(QStringLiteral("Значение")), false);
    for (int k = 1; k <= static_cast<int>(rows.size()) && k < grid.RowCount(); ++k) {
        const Row& row = rows[static_cast<size_t>(k - 1)];
        grid.SetCell(0, k, row.key, false);
        grid.SetCell(1, k, row.name, false);
        grid.SetCell(2, k, row.value, IsPasswordKey(row.key));
    }
}

void TMachineSettings::FillProfileGrid() {
    TTextGrid& grid = view_.ProfileGrid();
    struct Row {
        std::string id, name, length;
    };
    std::vector<Row> rows;
    ReadTable(IBSQL, kSelectProfileRows, [&](TIBQuery& q) {
        rows.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(),
                        ProfileGridLength(q.Fields(2).AsFloat())});
    });
    grid.SetCell(0, 0, "ID", false);
    grid.SetCell(1, 0, ToCp1251(QStringLiteral("Наименование")), false);
    grid.SetCell(2, 0, ToCp1251(QStringLiteral("Длина")), false);
    grid.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (int k = 1; k <= static_cast<int>(rows.size()); ++k) {
        const Row& row = rows[static_cast<size_t>(k - 1)];
        grid.SetCell(0, k, row.id, false);
        grid.SetCell(1, k, row.name, false);
        grid.SetCell(2, k, row.length, false);
    }
}

std::optional<QString> TMachineSettings::AskNonEmpty(const QString& caption, const QString& prompt,
                                                     const QString& initial, bool masked) {
    for (;;) {
        std::optional<QString> answer = dialogs_.Query(caption, prompt, initial, masked);
        QString text = answer ? *answer : initial;  // Cancel gives back the initial text
        if (!text.isEmpty()) return text;
        // Cancel where the initial text is empty would ask again forever: the operator is
        // leaving the dialog, and nothing changes.
        if (!answer) return std::nullopt;
    }
}

void TMachineSettings::StringGrid1DblClick() {
    OperatorAction([this] {
        // With no parameter row there is nothing to edit.
        int row = view_.ParameterGrid().SelectedRow();
        if (row > 0) EditParameter(row);
    });
}

void TMachineSettings::EditParameter(int row) {
    const TTextGrid& grid = view_.ParameterGrid();
    std::string key = grid.Cell(0, row);
    std::string value = grid.Cell(2, row);
    std::optional<QString> typed =
        AskNonEmpty(QStringLiteral("Изменить параметр ") + FromCp1251(key),
                    FromCp1251(grid.Cell(1, row)), FromCp1251(value), IsPasswordKey(key));
    if (!typed) return;
    std::string newValue = TypedText(*typed, IsPasswordKey(key));
    if (newValue == value) {
        dialogs_.InformationBox(kNothingChanged);
        return;
    }
    // A password or a port name is stored as typed; only a number takes a point for a comma.
    if (IsNumericParameter(key)) newValue = WithPoints(newValue);
    // Nothing is written that the reload, and every later start-up, could not read.
    CheckParameterValue(host_.Parameters(), key, newValue);
    ChangeData(host_.Transaction(), host_.Query(), kUpdateParameter, {newValue, key});
    host_.Journal(ParameterChangeRow(key, value, newValue));
    SpeedUpdateClick();
}

void TMachineSettings::SpeedUpdateClick() {
    // A value that does not convert stops the load at its row and leaves the grid as it was.
    host_.ReloadParameters();
    FillParameterGrid();
}

void TMachineSettings::N1Click() {
    OperatorAction([this] { CreateProfile(); });
}

void TMachineSettings::CreateProfile() {
    // The initial texts are not empty, so both answers are there.
    std::string name = TypedText(*AskNonEmpty(
        kNewProfileCaption, QStringLiteral("Введите название профиля"), kNewProfileName));
    std::string length =
        TypedText(*AskNonEmpty(kNewProfileCaption, kLengthPrompt, kNewProfileLength));
    ChangeData(host_.Transaction(), host_.Query(), kInsertProfile, {name, WithPoints(length)});
    host_.Journal(ProfileRow(TJournalKind::kProfileCreated, name, length));
    Speed_GoodsClick();
}

void TMachineSettings::N2Click() {
    OperatorAction([this] {
        // With no profile row the menu item has nothing to act on.
        int row = view_.ProfileGrid().SelectedRow();
        if (row > 0) EditProfile(row);
    });
}

void TMachineSettings::EditProfile(int row) {
    const TTextGrid& grid = view_.ProfileGrid();
    std::string id = grid.Cell(0, row);
    std::string shownName = grid.Cell(1, row);
    std::string shownLength = grid.Cell(2, row);
    std::optional<QString> name = AskNonEmpty(
        kEditProfileCaption, QStringLiteral("Измените название профиля"), FromCp1251(shownName));
    if (!name) return;
    std::string nameText = TypedText(*name);
    std::optional<QString> length =
        AskNonEmpty(kEditProfileCaption, kLengthPrompt, FromCp1251(shownLength));
    if (!length) return;
    std::string lengthText = TypedText(*length);
    // The grid shows the length to a tenth only: a length left as shown keeps the stored one to
    // its full precision, and an edit that changes nothing leaves the row as it is.
    if (lengthText != shownLength) {
        ChangeData(host_.Transaction(), host_.Query(), kUpdateProfile,
                   {nameText, WithPoints(lengthText), id});
    } else if (nameText != shownName) {
        ChangeData(host_.Transaction(), host_.Query(), kRenameProfile, {nameText, id});
    } else {
        dialogs_.InformationBox(kNothingChanged);
        return;
    }
    TJournalRow change = ProfileRow(TJournalKind::kProfileEdited, nameText, lengthText);
    change.Detail = shownName + " (" + shownLength + ") -> " + nameText + " (" + lengthText + ")";
    host_.Journal(std::move(change));
    Speed_GoodsClick();
}

void TMachineSettings::N3Click() {
    OperatorAction([this] {
        int row = view_.ProfileGrid().SelectedRow();
        if (row > 0) DeleteProfile(row);
    });
}

void TMachineSettings::DeleteProfile(int row) {
    const TTextGrid& grid = view_.ProfileGrid();
    ChangeData(host_.Transaction(), host_.Query(), kDeleteProfile, {grid.Cell(0, row)});
    host_.Journal(ProfileRow(TJournalKind::kProfileDeleted, grid.Cell(1, row), grid.Cell(2, row)));
    Speed_GoodsClick();
}

void TMachineSettings::N4Click() {
    OperatorAction([this] {
        int row = view_.ProfileGrid().SelectedRow();
        if (row > 0) EditProfileCodes(row);
    });
}

void TMachineSettings::EditProfileCodes(int row) {
    const std::string name = view_.ProfileGrid().Cell(1, row);
    CreateOrderTables(host_.Transaction(), host_.Query());  // where they are missing
    std::string shown;
    for (const auto& [code, profile] : ReadProfileCodes(host_.Query()))
        if (profile == name) shown += (shown.empty() ? "" : ", ") + code;
    const std::optional<QString> typed = dialogs_.Query(
        QStringLiteral("Коды профиля ") + FromCp1251(name),
        QStringLiteral("Коды (артикулы, штрихкоды) через запятую"), FromCp1251(shown));
    if (!typed) return;
    const std::vector<std::string> codes = SplitCodes(TypedText(*typed));
    SetProfileCodes(host_.Transaction(), host_.Query(), name, codes);
    TJournalRow change =
        ProfileRow(TJournalKind::kProfileEdited, name, view_.ProfileGrid().Cell(2, row));
    std::string listed;
    for (const std::string& code : codes) listed += (listed.empty() ? "" : ", ") + code;
    change.Detail = ToCp1251(QStringLiteral("коды: ")) + shown + " -> " + listed;
    host_.Journal(std::move(change));
    host_.RefreshOrders();
}

void TMachineSettings::Speed_GoodsClick() {
    FillProfileGrid();
    host_.FillProfileList();
}

void TMachineSettings::FullScreenToggled(bool on) {
    errors_.Guard([this, on] {
        if (on == host_.FullScreen()) return;
        try {
            host_.SetFullScreen(on);
        } catch (...) {
            view_.ShowFullScreen(FromCp1251(host_.StationName()), host_.FullScreen());
            throw;
        }
        TJournalRow row;
        row.Kind = TJournalKind::kParameter;
        row.Detail = ToCp1251(QStringLiteral("полный экран на станции: ")) +
                     (on ? ToCp1251(QStringLiteral("да")) : ToCp1251(QStringLiteral("нет")));
        host_.Journal(std::move(row));
    });
}

void TMachineSettings::StringGrid2Click() {
    OperatorAction([this] { view_.AllowProfileColumnResize(); });
}
