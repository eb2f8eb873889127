#pragma once
// The settings window's journal page: the shop journal's rows of a day or a range of days (today
// when the page opens), the positionings per profile among them, and those rows as a CSV file
// for a spreadsheet. It reads on the station's connection and works the page through
// TJournalView, so it runs without real widgets.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/journal.h"

class TDialogs;
class TErrorReporter;
class TStation;
class TTextGrid;

class TJournalView {
  public:
    virtual ~TJournalView() = default;
    // Time, station, event, profile, length, units, reached, details.
    virtual TTextGrid& JournalGrid() = 0;
    // Profile, positionings.
    virtual TTextGrid& CountGrid() = 0;
    // The first and the last day shown ("2026-12-13"), both included.
    virtual std::pair<std::string, std::string> Range() const = 0;
    virtual void SetRange(const std::string& first, const std::string& last) = 0;
};

class TJournalPage {
  public:
    TJournalPage(TStation& station, TJournalView& view, TDialogs& dialogs, TErrorReporter& errors);

    // The page opens: today's rows.
    void Open();
    // "Показать": the rows of the chosen days. A failure is shown; the grids stay as they were.
    void Show();
    // "Экспорт CSV": the rows shown, into a file the operator chooses.
    void ExportCsv();

  private:
    void Fill();

    TStation& station_;
    TJournalView& view_;
    TDialogs& dialogs_;
    TErrorReporter& errors_;
    std::vector<TJournalRow> rows_;
};

// How the page shows a row's time: "13.12.2026 15:07:39".
std::string JournalTimeText(const std::string& stored);
