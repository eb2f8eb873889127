#pragma once
// What the operator window makes of the orders the order watch read: where a scanned code
// leads, and the current order as rows to show. No widgets, no database.
//
// A code is looked up as a piece of an open order (the current order first), then as a profile
// code, then as a profile name, each compared whole and case-sensitively.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/order_watch.h"

struct TScanMatch {
    enum class Kind { kNone, kPiece, kProfileCode, kProfileName };
    Kind kind = Kind::kNone;
    std::string profile;              // Windows-1251
    std::optional<TOrderItem> item;   // a piece's item
};

TScanMatch FindScan(const TOrderBoard& board, const std::vector<std::string>& profileNames,
                    const std::string& code, const std::string& currentOrder);

// The open orders' names, in the board's order.
std::vector<std::string> OpenOrders(const TOrderBoard& board);

// An item's done count as the station shows it: the board's, or what this station counted
// since when the board has not caught up yet.
std::int32_t DoneOf(const TOrderItem& item, const std::map<std::int64_t, std::int32_t>& counted);

// Whether every item of `order` is done.
bool OrderComplete(const TOrderBoard& board, const std::string& order,
                   const std::map<std::int64_t, std::int32_t>& counted);
