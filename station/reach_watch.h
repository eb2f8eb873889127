#pragma once
// A positioning on its way. Its journal row waits for the position the axis reaches, read from
// the reports that follow the command. Times are the millisecond tick counter's (it wraps; every
// difference is taken unsigned).
//
// A real axis starts some hundred milliseconds after the command, may stand still on the way
// and may be stopped. So the position reached is:
// - the first reported position within the display's resolution (0.1 mm) of the target, the
//   length the units sent stand for as the display shows it;
// - when the axis does not get there: the position it has stood still at for stillMs, by the
//   reports, once it has left the position it started from;
// - when it never leaves its start: the position last reported giveUpMs after the command.
// Anything that ends the positioning early (a homing, another positioning, a lost line, the end
// of the run) closes the row with the last position known and "прервано" in its detail.
//
// Worked example, target 100 mm, start 0: reports 0, 0, 0 (the axis starting late), 50, 50, 50
// (standing 400 ms half-way), 75, 99,9 → reached 99,9 (within a tenth of 100). Reports 0, 20,
// 40, then 40 for 2 s → reached 40. Reports 0 for 30 s → reached 0.

#include <cstdint>
#include <optional>
#include <string>

#include "store/journal.h"

struct TReachTimes {
    std::uint32_t stillMs = 2000;    // standing still this long, after leaving the start
    std::uint32_t giveUpMs = 30000;  // never left the start this long after the command
};

class TReachWatch {
  public:
    explicit TReachWatch(TReachTimes times = TReachTimes()) : times_(times) {}
    void SetTimes(TReachTimes times) { times_ = times; }

    // The command has gone out at `now`; `row` is its journal row without the position reached,
    // `targetMm` the length its units stand for as the display shows it, and `startMm` the
    // position last reported before it (nothing when none is known: the first report is then
    // the start).
    void Start(TJournalRow row, long double targetMm, std::optional<long double> startMm,
               std::uint32_t now);
    bool Watching() const { return row_.has_value(); }
    // Adds `detail` (Windows-1251) to the details of the row being watched.
    void Note(const std::string& detail);

    // A report's position; the row, complete, once the rule above has it.
    std::optional<TJournalRow> Reported(long double mm, std::uint32_t now);
    // The row once giveUpMs have passed and the axis never left its start.
    std::optional<TJournalRow> Tick(std::uint32_t now);
    // Ends the watch early: the row with the last position reported, marked as interrupted.
    std::optional<TJournalRow> Interrupt();

  private:
    std::optional<TJournalRow> Close(std::optional<long double> reached);

    TReachTimes times_;
    std::optional<TJournalRow> row_;
    long double target_ = 0;
    std::optional<long double> start_;
    std::uint32_t started_ = 0;
    bool left_ = false;                 // a report has shown the axis away from its start
    std::optional<long double> last_;   // the last position reported since the command
    std::uint32_t stillSince_ = 0;      // when `last_` was first reported in its present run
};
