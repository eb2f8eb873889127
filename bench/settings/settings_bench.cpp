// What the operator waits for in the settings window, on an embedded settings database in a
// temporary folder: the profile reload that follows every profile change (grid and operator
// list), a parameter edit (update, commit, parameter reload, grid fill) and showing the window.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "controller/pause.h"
#include "settings/set_machine.h"
#include "settings/string_grid.h"
#include "station/dialogs.h"
#include "station/operator_window.h"
#include "store/journal.h"
#include "store/lock_folder.h"
#include "store/settings_schema.h"
#include "store/statements.h"
#include "store/table_access.h"
#include "support/quiet_dialogs.h"
#include "support/test_connection.h"
#include "text/numtext.h"

namespace {

// Answers every text query with the next of two values, so each edit is a real change.
class AlternatingDialogs : public QuietDialogs {
  public:
    void StandardErrorBox(const QString& text) override { errors.push_back(text); }
    std::optional<QString> Query(const QString&, const QString&, const QString&, bool) override {
        flip = !flip;
        return flip ? QStringLiteral("2900") : QStringLiteral("3000");
    }
    bool flip = false;
    std::vector<QString> errors;
};

// A station with its settings window on a database holding `profiles` profiles. The port is
// left closed: a path that does not exist fails start-up after the parameters, and the
// profile list is filled by the first reload.
class Bench {
  public:
    explicit Bench(int profiles) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "talvo-settings-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir_ = pattern;
        TNewDatabaseOptions options;
        options.ComPort = "/nonexistent/port";
        CreateSettingsDatabase(dir_ + "/MV.GDB", options);
        AddProfiles(profiles);
        char old[4096];
        if (!getcwd(old, sizeof old) || chdir(dir_.c_str()) != 0) std::abort();
        form = std::make_unique<TForm1>(&dialogs);
        form->FormCreate();
        if (chdir(old) != 0) std::abort();
        window = std::make_unique<TSet_Machine>(form->station, form->Dialogs(), form->Errors());
        window->show();
        dialogs.errors.clear();
    }
    ~Bench() {
        window.reset();
        form.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    AlternatingDialogs dialogs;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TSet_Machine> window;

    // `rows` journal rows, today, of the kinds a working day brings.
    void AddJournalRows(int rows) {
        TestConnection c(dir_ + "/MV.GDB");
        TIBTransaction& tr = c.transaction;
        TIBQuery& q = c.query;
        tr.StartTransaction();
        for (int i = 0; i < rows; ++i) {
            TJournalRow row;
            row.Station = "BENCH-1";
            row.Kind = i % 10 == 9 ? TJournalKind::kRefused : TJournalKind::kPositioned;
            row.Profile = "Profile " + FormatInteger(i % 12);
            row.TargetMm = 5 + (i % 12) * 0.25L;
            row.Units = 4000 + (i % 12) * 200;
            row.ReachedMm = row.TargetMm;
            if (row.Kind == TJournalKind::kRefused) row.Detail = "out of range";
            InsertJournalRow(q, row, static_cast<std::int64_t>(i) * 10);  // within the last hour
        }
        tr.Commit();
    }

  private:
    void AddProfiles(int profiles) {
        TestConnection c(dir_ + "/MV.GDB");
        TIBTransaction& tr = c.transaction;
        TIBQuery& q = c.query;
        ChangeData(tr, q, "delete from goods", {});
        tr.StartTransaction();
        for (int i = 0; i < profiles; ++i) {
            q.SetSQL(kInsertProfile);
            q.SetParams({"Profile " + FormatInteger(i), FormatGeneral(5 + i * 0.25L, '.')});
            q.ExecSQL();
        }
        tr.Commit();
    }

    std::string dir_;
};

void BM_ProfileReload(benchmark::State& state) {
    Bench bench(static_cast<int>(state.range(0)));
    for (auto _ : state) bench.window->settings.Speed_GoodsClick();
    if (bench.form->ListBox1->count() != state.range(0)) state.SkipWithError("list not filled");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProfileReload)->Arg(5)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ParameterEdit(benchmark::State& state) {
    Bench bench(5);
    bench.window->StringGrid1->SelectRow(2);  // MAX_L
    for (auto _ : state) bench.window->settings.StringGrid1DblClick();
    if (!bench.dialogs.errors.empty()) state.SkipWithError("edit failed");
}
BENCHMARK(BM_ParameterEdit)->Unit(benchmark::kMillisecond);

void BM_FormShow(benchmark::State& state) {
    Bench bench(static_cast<int>(state.range(0)));
    for (auto _ : state) bench.window->settings.FormShow();
    if (!bench.dialogs.errors.empty()) state.SkipWithError("show failed");
}
BENCHMARK(BM_FormShow)->Arg(5)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    EnsureLockFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A day of journal rows shown on the window's journal page: read on the page's own thread,
// counted per profile there, handed to the grid.
void BM_JournalDay(benchmark::State& state) {
    Bench bench(5);
    bench.AddJournalRows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bench.window->journal.Open();
        while (bench.window->journal.Reading()) Pause(1);
    }
    if (bench.window->JournalRows->RowCount() != state.range(0) + 1)
        state.SkipWithError("the day's rows were not all shown");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JournalDay)->Arg(5000)->Unit(benchmark::kMillisecond);
