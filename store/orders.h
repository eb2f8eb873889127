#pragma once
// Orders and profile codes in the settings database, beside `variables` and `goods`, which stay
// as they are:
//
//   profile_codes (code, profile)     a code (article number, barcode) names one profile
//   orders (id, name, closed, created)
//   order_items (id, order_id, line_no, item_position, piece, profile, quantity, done, length_mm)
//
// A profile is named as in `goods`. An item's done count changes in the database in one
// statement (CountPieceDone), never read, changed and written back, so several stations can work
// one order and each piece counts once.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/cut_list.h"

class TIBQuery;
class TIBTransaction;

// Whether the database has the three tables, and making the missing ones (committed at once).
// Throws EDatabaseError.
bool OrderTablesExist(TIBQuery& query);
void CreateOrderTables(TIBTransaction& transaction, TIBQuery& query);

// Every code with its profile name (Windows-1251), by code.
std::vector<std::pair<std::string, std::string>> ReadProfileCodes(TIBQuery& query);
// Replaces the codes of `profile` (committed). A code that belongs to another profile is refused
// with a message naming it, and nothing changes. Throws EDatabaseError.
void SetProfileCodes(TIBTransaction& transaction, TIBQuery& query, const std::string& profile,
                     const std::vector<std::string>& codes);
// Codes typed in one line: separated by commas, semicolons or blanks.
std::vector<std::string> SplitCodes(const std::string& text);

// An order of that name is there already.
class EOrderExists : public ECutList {
  public:
    using ECutList::ECutList;
};

// Imports the items of a cut list as their orders, in one transaction: all of them or none.
// An item's profile is a profile name or a profile code; an unknown one throws ECutList with its
// line. An order whose name exists is refused (EOrderExists) unless `replace`, which replaces its
// items and keeps the done counts of the pieces that remain. Returns the orders' names.
std::vector<std::string> ImportCutList(TIBTransaction& transaction, TIBQuery& query,
                                       const std::vector<TCutListItem>& items, bool replace);

struct TOrderItem {
    std::int64_t id = 0;
    std::string order;  // Windows-1251, as the texts below
    bool closed = false;
    std::string position;
    std::string piece;
    std::string profile;
    std::int32_t quantity = 0;
    std::int32_t done = 0;
    std::optional<long double> lengthMm;

    bool operator==(const TOrderItem&) const = default;
};

// The items of every order (only the open ones with `openOnly`), by order name and file line.
std::vector<TOrderItem> ReadOrders(TIBQuery& query, bool openOnly);
// Closes or reopens an order; deletes one with its items (committed). False when there is no
// order of that name.
bool SetOrderClosed(TIBTransaction& transaction, TIBQuery& query, const std::string& name,
                    bool closed);
bool DeleteOrder(TIBTransaction& transaction, TIBQuery& query, const std::string& name);

// One more piece of the item done, in the active transaction (started when none is).
void CountPieceDone(TIBQuery& query, std::int64_t itemId);

// An item as its readers see it, column by column (Windows-1251): order, state ("открыт" or
// "закрыт"), position, piece, profile, length, done, quantity; and the columns' headings (UTF-8).
inline constexpr std::size_t kOrderColumns = 8;
const std::array<std::string_view, kOrderColumns>& OrderHeadings();
std::array<std::string, kOrderColumns> OrderFields(const TOrderItem& item);

// The orders' items as a spreadsheet opens them (see JournalCsv), in the columns above.
std::string OrdersCsv(const std::vector<TOrderItem>& items);
