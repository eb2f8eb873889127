/*
 * Runs the operator station and its settings window inside the benchmark's own process, so the
 * page can be timed. The constructor stores the pseudo-terminal controller's device as the
 * database's COMPORT, creates and starts the form, and records the time of each tick of the
 * station's input-sensor timer in polls_. It then opens the journal tab and serves events until
 * the first read ends. Show and Export click the page's buttons inside Measured, which times the
 * click and finds the longest gap between recorded ticks. BenchDialogs answers the save-as prompt
 * with the path Export sets, and it collects notes as errors.
 */
#include "page_station.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <chrono>

#include "support/test_connection.h"
#include "support/quiet_dialogs.h"
#include "controller/pause.h"
#include "pty_controller.h"
#include "settings/set_machine.h"
#include "station/dialogs.h"
#include "station/operator_window.h"
#include "store/statements.h"
#include "store/table_access.h"
#include "support/quiet_dialogs.h"

// Answers nothing and notes the errors.
class BenchDialogs : public QuietDialogs {
  public:
    // Ignores the title, folder and filter, and answers with the path that Export stored last.
    std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override {
        return saveAs;
    }
    std::string errors;
    QString saveAs;

  private:
    // Each note is appended with a newline, so Errors returns all notes in the order they came.
    void Note(const QString& text) override { errors += text.toStdString() + "\n"; }
};

namespace {

// Counts from the steady clock's epoch, so only the difference between two calls means anything.
double NowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetComPort(const std::string& database, const std::string& device) {
    TestConnection c(database);
    ChangeData(c.transaction, c.query, kUpdateParameter, {device, "COMPORT"});
}

}  // namespace

PageStation::PageStation(const std::string& database)
    : controller_(std::make_unique<PtyController>()), dialogs_(std::make_unique<BenchDialogs>()) {
    // This must run before the form is created and started, so that the station reads the new
    // port.
    SetComPort(database, controller_->Device());
    form_ = std::make_unique<TForm1>(dialogs_.get());
    form_->station.SetDatabaseLocation(database);
    form_->FormCreate();
    // Measured uses these stamps to count the polls and to find the gaps between them.
    QObject::connect(&form_->station.InputSensor, &QTimer::timeout,
                     [this] { polls_.push_back(NowMs()); });
    window_ = std::make_unique<TSet_Machine>(form_->station, form_->Dialogs(), form_->Errors());
    form_->SetSettingsWindow(window_.get());
    window_->show();
    window_->Tabs->setCurrentWidget(window_->JournalPanel);  // today: nothing in 2025's journal
    while (window_->journal.Reading()) Serve(1);
    Serve(1000);  // the station's start-up done, the poll settled
}

// The form drops the window first. Then the window is destroyed before the form, whose station,
// dialogs and errors it was built from.
PageStation::~PageStation() {
    form_->SetSettingsWindow(nullptr);
    window_.reset();
    form_.reset();
}

void PageStation::Serve(int ms) {
    Pause(static_cast<std::uint32_t>(ms));
}

// After the click, the loop waits while the journal reads. The synchronous repaint puts the
// painting of the rows inside ShowMs.
TPageFigures PageStation::Show(const TDays& days) {
    return Measured([&] {
        window_->SetRange(days.First, days.Last);
        window_->JournalShow->click();
        while (window_->journal.Reading()) Pause(1);
        window_->JournalRows->viewport()->repaint();
    });
}

void PageStation::KeepRows(std::size_t rows) {
    window_->journal.SetRowsKept(rows);
}

// The path is set before the click, so the save-as prompt that the click raises gets it as the
// answer.
TPageFigures PageStation::Export(const std::string& path) {
    dialogs_->saveAs = QString::fromStdString(path);
    return Measured([&] {
        window_->JournalExport->click();
        while (window_->journal.Exporting()) Pause(1);
    });
}

// Clearing polls_ keeps only this measurement's ticks. Serving 300 ms on each side catches a gap
// that spans the action's start or end. For example, ticks at 0, 100, 350 and 450 give a
// LongestGapMs of 250, and fewer than two ticks leave it at 0.
TPageFigures PageStation::Measured(const std::function<void()>& action) {
    polls_.clear();
    Serve(300);
    TPageFigures figures;
    const double start = NowMs();
    action();
    figures.ShowMs = NowMs() - start;
    figures.Rows = window_->JournalRows->RowCount() - 1;
    Serve(300);
    figures.Polls = static_cast<int>(polls_.size());
    for (std::size_t i = 1; i < polls_.size(); ++i)
        figures.LongestGapMs = std::max(figures.LongestGapMs, polls_[i] - polls_[i - 1]);
    return figures;
}

std::string PageStation::Errors() const {
    return dialogs_->errors;
}
