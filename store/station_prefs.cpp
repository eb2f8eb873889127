/*
 * Keeps one value per station and name through the read loop and change steps of table_access.
 * Reading first checks that the table exists and returns nothing when it does not, so an older
 * database reads as empty instead of failing. Writing makes the table first and then updates or
 * inserts the row, so the first write also creates the table.
 */
#include "store/station_prefs.h"

#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/table_access.h"

namespace {

constexpr std::string_view kTable = "STATION_PREFS";  // as the database keeps the name
constexpr std::string_view kCreate =
    "create table station_prefs (station varchar(64) not null, name varchar(64) not null,"
    " pref_value varchar(255), primary key (station, name))";
constexpr std::string_view kSelect =
    "select p.pref_value from station_prefs p where p.station = ? and p.name = ?";
constexpr std::string_view kUpdateOrInsert =
    "update or insert into station_prefs (station, name, pref_value) values (?, ?, ?)"
    " matching (station, name)";

}  // namespace

std::optional<std::string> ReadStationPref(TIBQuery& query, const std::string& station,
                                           const std::string& name) {
    if (!TableExists(query, kTable)) return std::nullopt;
    std::optional<std::string> value;
    // The primary key on station and name lets at most one row match; when none matches, the value
    // stays empty.
    ReadTable(query, kSelect, {station, name}, [&](TIBQuery& q) { value = q.Fields(0).AsString(); });
    return value;
}

void CreateStationPrefsTable(TIBTransaction& transaction, TIBQuery& query) {
    if (!TableExists(query, kTable)) ChangeData(transaction, query, kCreate, {});
}

void WriteStationPref(TIBTransaction& transaction, TIBQuery& query, const std::string& station,
                      const std::string& name, const std::string& value) {
    CreateStationPrefsTable(transaction, query);
    ChangeData(transaction, query, kUpdateOrInsert, {station, name, value});
}
