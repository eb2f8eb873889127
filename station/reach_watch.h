#pragma once
// A positioning on its way. Its journal row waits for the position the axis reaches, read from
// the reports that follow the command: the first position that stays the same in two reports in
// a row, or, kGiveUpMs after the command, the last one reported. Times are the millisecond tick
// counter's.

#include <cstdint>
#include <optional>

#include "store/journal.h"

class TReachWatch {
  public:
    static constexpr std::uint32_t kGiveUpMs = 30000;

    // The command has gone out; `row` is its journal row without the position reached.
    void Start(TJournalRow row, std::uint32_t now);
    // A report's position; the row, complete, once the position has stood still.
    std::optional<TJournalRow> Reported(long double mm, std::uint32_t now);
    // The row once kGiveUpMs have passed, with the last position reported, if any.
    std::optional<TJournalRow> Tick(std::uint32_t now);
    // Ends the watch now (another positioning, a lost line, the end of the run): the row with
    // the last position reported, if any.
    std::optional<TJournalRow> Finish();

  private:
    std::optional<TJournalRow> row_;
    std::uint32_t started_ = 0;
    std::optional<long double> last_;
};
