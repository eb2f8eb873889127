/*
 * Resolves a scanned code against a snapshot of open orders and judges how far orders have come,
 * without touching the board. FindScan tries three sources in turn and stops at the first hit:
 * order pieces, then profile codes, then the list of profile names. OpenOrders and OrderComplete
 * each walk the board's items, and OrderComplete takes each item's count through DoneOf.
 */
#include "station/order_board.h"

#include <algorithm>

TScanMatch FindScan(const TOrderBoard& board, const std::vector<std::string>& profileNames,
                    const std::string& code, const std::string& currentOrder) {
    TScanMatch match;
    const TOrderItem* piece = nullptr;
    for (const TOrderItem& item : board.items) {
        if (item.piece != code) continue;
        // The first matching piece is kept unless a later one belongs to the current order and the
        // kept one does not; with current order A and matches in B, then A, then A again, the
        // first A item wins.
        if (!piece || (item.order == currentOrder && piece->order != currentOrder)) piece = &item;
    }
    if (piece) {
        match.kind = TScanMatch::Kind::kPiece;
        match.profile = piece->profile;
        match.item = *piece;
        return match;
    }
    // The first entry whose code equals the scan wins.
    for (const auto& [profileCode, profile] : board.codes) {
        if (profileCode != code) continue;
        match.kind = TScanMatch::Kind::kProfileCode;
        match.profile = profile;
        return match;
    }
    if (std::find(profileNames.begin(), profileNames.end(), code) != profileNames.end()) {
        match.kind = TScanMatch::Kind::kProfileName;
        match.profile = code;
    }
    // With no hit, kind stays kNone and profile stays empty.
    return match;
}

std::vector<std::string> OpenOrders(const TOrderBoard& board) {
    std::vector<std::string> names;
    // Each name is added only on its first appearance, so the list follows the items' order.
    for (const TOrderItem& item : board.items)
        if (std::find(names.begin(), names.end(), item.order) == names.end())
            names.push_back(item.order);
    return names;
}

std::int32_t DoneOf(const TOrderItem& item, const std::map<std::int64_t, std::int32_t>& counted) {
    const auto it = counted.find(item.id);
    // The larger count wins, so a lagging board never lowers what this station counted: board 3
    // and counted 5 give 5, while board 6 and counted 5 give 6.
    return it == counted.end() ? item.done : std::max(item.done, it->second);
}

bool OrderComplete(const TOrderBoard& board, const std::string& order,
                   const std::map<std::int64_t, std::int32_t>& counted) {
    bool any = false;
    for (const TOrderItem& item : board.items) {
        if (item.order != order) continue;
        any = true;
        if (DoneOf(item, counted) < item.quantity) return false;
    }
    // An order with no items on the board is not complete.
    return any;
}
