#include "station/reach_watch.h"

#include <utility>

void TReachWatch::Start(TJournalRow row, std::uint32_t now) {
    row_ = std::move(row);
    started_ = now;
    last_.reset();
}

std::optional<TJournalRow> TReachWatch::Reported(long double mm, std::uint32_t now) {
    if (!row_) return std::nullopt;
    if (last_ && *last_ == mm) return Finish();
    last_ = mm;
    return Tick(now);
}

std::optional<TJournalRow> TReachWatch::Tick(std::uint32_t now) {
    // Unsigned differences stay right across the tick counter's wrap.
    if (!row_ || now - started_ < kGiveUpMs) return std::nullopt;
    return Finish();
}

std::optional<TJournalRow> TReachWatch::Finish() {
    if (!row_) return std::nullopt;
    std::optional<TJournalRow> row = std::move(row_);
    row_.reset();
    row->ReachedMm = last_;
    last_.reset();
    return row;
}
