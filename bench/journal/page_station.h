#pragma once
// The operator station with its settings window open on the journal page, on a given settings
// database, polling a stand-in controller on a pseudo-terminal every 100 ms as on the line. It
// times how long the page takes to show a range of days, or to export them, and notes every tick
// of the station's own poll timer meanwhile, for the longest gap between two polls.

#include <QApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "year_journal.h"

class PtyController;
class TForm1;
class TSet_Machine;
class BenchDialogs;

struct TPageFigures {
    double ShowMs = 0;        // the click until the rows are painted, or the file written
    int Rows = 0;             // rows shown
    double LongestGapMs = 0;  // between two polls, from 300 ms before to 300 ms after
    int Polls = 0;            // polls in that time
};

class PageStation {
  public:
    // Points the database's COMPORT at the stand-in and starts the station on it.
    explicit PageStation(const std::string& database);
    ~PageStation();

    // "Показать" for the days.
    TPageFigures Show(const TDays& days);
    // The most rows the page shows of a range, from the next "Показать" on.
    void KeepRows(std::size_t rows);
    // "Экспорт CSV" of the rows shown into `path`.
    TPageFigures Export(const std::string& path);
    // The errors the station showed, joined; empty when none.
    std::string Errors() const;

  private:
    void Serve(int ms);
    // Runs the action, which waits for its own end, with the polls noted from 300 ms before to
    // 300 ms after.
    TPageFigures Measured(const std::function<void()>& action);

    std::unique_ptr<PtyController> controller_;
    std::unique_ptr<BenchDialogs> dialogs_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TSet_Machine> window_;
    std::vector<double> polls_;  // ms on the steady clock
};
