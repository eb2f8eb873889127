#pragma once
// The settings window's journal page: the shop journal's rows of a day or a range of days (today
// when the page opens), the positionings per profile among them, and those rows as a CSV file
// for a spreadsheet. It works the page through TJournalView, so it runs without real widgets.
//
// The rows are read by a TJournalReader, on a thread and a connection of their own: the window's
// thread, which also polls the controller every 100 ms, only asks and, once they are read, hands
// them to the view in one piece. A month of a busy line (about 85,000 rows) holds it no longer
// than a day does; its CSV file is made on a thread of its own as well. Of a longer range the
// grid shows the newest rows the reader keeps and says so; the counts and the chart are of every
// day chosen, and the CSV file then takes every row from the database, one at a time.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "settings/journal_chart.h"
#include "store/journal.h"
#include "store/journal_reader.h"

class TDialogs;
class TErrorReporter;
class TSettingsHost;
class TTextGrid;

// Rows read, shared by the page (for the CSV) and the view, never copied.
using TJournalRows = std::shared_ptr<const std::vector<TJournalRow>>;

class TJournalView {
  public:
    virtual ~TJournalView() = default;
    // Time, station, event, profile, length, units, reached, details: every row read, shown at
    // once. The view keeps the rows (shared, never copied) until the next ones come.
    virtual void ShowRows(TJournalRows rows) = 0;
    // Profile, positionings.
    virtual TTextGrid& CountGrid() = 0;
    // The chart of the rows shown, and saving it as a picture (PNG); false when it cannot be.
    virtual void ShowChart(TJournalChart chart) = 0;
    virtual bool SaveChart(const QString& path) = 0;
    // Whether a read is under way, for the operator to see.
    virtual void ShowReading(bool reading) = 0;
    // A line about the rows shown, when they are not all of the days chosen; empty for none.
    virtual void ShowNote(const QString& note) = 0;
    // The first and the last day shown ("2026-12-13"), both included.
    virtual std::pair<std::string, std::string> Range() const = 0;
    virtual void SetRange(const std::string& first, const std::string& last) = 0;
};

class TJournalPage {
  public:
    TJournalPage(TSettingsHost& host, TJournalView& view, TDialogs& dialogs,
                 TErrorReporter& errors);
    // A read still under way is abandoned (its rows never come); a file being made is finished.
    ~TJournalPage();

    // The page opens: today's rows.
    void Open();
    // "Показать": asks for the rows of the chosen days and returns at once; they are shown when
    // read. Asking again before they come shows only the newer ones. A failure is shown; the
    // grids stay as they were.
    void Show();
    // "Экспорт CSV": the rows shown, into a file the operator chooses, and the chart beside it
    // as a picture of the same name (.png). The CSV file is made on a
    // thread of its own (a month's rows take longer than the 100 ms between two polls); a
    // failure is shown when it comes.
    void ExportCsv();
    // Rows asked for have not come yet.
    bool Reading() const { return asked_.number != 0; }
    // A file asked for is not written yet.
    bool Exporting() const { return exporting_; }
    // The most rows the grid shows of the days chosen (the newest), from the next read on.
    void SetRowsKept(std::size_t rows) { rowsKept_ = rows; }

  private:
    // The reader's result, on the window's thread.
    void Take(TJournalSelection selection);
    void Fill(TJournalSelection selection);
    // The export's end, on the window's thread.
    void Exported(const std::optional<QString>& error);

    TSettingsHost& host_;
    TJournalView& view_;
    TDialogs& dialogs_;
    TErrorReporter& errors_;
    struct Days {
        std::uint64_t number = 0;  // of the read; 0 when none is under way
        std::string first, last;
    };
    Days asked_;  // the newest read
    Days shown_;  // the days of the rows shown
    TJournalRows rows_;
    bool cut_ = false;  // the rows shown are only the newest of those days
    std::size_t rowsKept_ = kJournalRowsKept;
    bool exporting_ = false;
    // Takes the results of the reader and of the export onto the window's thread. Made before
    // them, so that their threads end before it goes.
    QObject inbox_;
    std::unique_ptr<TJournalReader> reader_;  // made at the first read
    std::jthread exporter_;
};

// How the page shows a row's time: "13.12.2026 15:07:39".
std::string JournalTimeText(const std::string& stored);
