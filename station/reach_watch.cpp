/*
 * Follows one positioning from its command to the position reached. Start arms the watch, and
 * Reported or Tick then close it by the rules in the header. Note adds to the row's details, and
 * Interrupt closes the watch early. Every closing goes through Close, which hands the row out once
 * and leaves the watch idle.
 */
#include "station/reach_watch.h"

#include <cmath>
#include <utility>

#include "text/cp1251.h"

namespace {

// One tenth, the display's step, with room for the rounding of two values cut to tenths.
constexpr long double kResolutionMm = 0.1L + 1e-9L;

}  // namespace

void TReachWatch::Start(TJournalRow row, long double targetMm, std::optional<long double> startMm,
                        std::uint32_t now) {
    row_ = std::move(row);
    target_ = targetMm;
    start_ = startMm;
    started_ = now;
    left_ = false;
    last_ = startMm;
    stillSince_ = now;
}

std::optional<TJournalRow> TReachWatch::Reported(long double mm, std::uint32_t now) {
    if (!row_) return std::nullopt;
    // Closes at once, even before the axis has left its start: for target 100, a report of 99,9
    // closes and 99,8 does not.
    if (std::fabs(mm - target_) <= kResolutionMm) return Close(mm);
    // With no start known, the first report becomes the start.
    if (!start_) start_ = mm;
    if (mm != *start_) left_ = true;
    // Any change of position restarts the stillness clock.
    if (!last_ || mm != *last_) {
        last_ = mm;
        stillSince_ = now;
        return std::nullopt;
    }
    if (left_ && now - stillSince_ >= times_.stillMs) return Close(mm);
    return std::nullopt;
}

std::optional<TJournalRow> TReachWatch::Tick(std::uint32_t now) {
    // Gives up only while the axis has never left its start; once it has moved, only Reported can
    // close the row.
    if (!row_ || left_ || now - started_ < times_.giveUpMs) return std::nullopt;
    return Close(last_);
}

void TReachWatch::Note(const std::string& detail) {
    if (!row_) return;
    row_->Detail = row_->Detail.empty() ? detail : row_->Detail + "; " + detail;
}

std::optional<TJournalRow> TReachWatch::Interrupt() {
    if (!row_) return std::nullopt;
    Note(Utf8ToCp1251("прервано"));
    return Close(last_);
}

std::optional<TJournalRow> TReachWatch::Close(std::optional<long double> reached) {
    // Moving out of an optional leaves it engaged, so the reset is what makes Watching() false.
    std::optional<TJournalRow> row = std::move(row_);
    row_.reset();
    row->ReachedMm = reached;
    return row;
}
