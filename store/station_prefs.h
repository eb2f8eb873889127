#pragma once
// Settings of one station (one computer) kept in the shared settings database, beside the
// machine's parameters, which every station shares: table station_prefs (station, name, value),
// the station named by its host name. For now: "fullscreen" ("1" or "0"), whether the operator
// window fills a touch screen.

#include <optional>
#include <string>

class TIBQuery;
class TIBTransaction;

inline constexpr char kFullScreenPref[] = "fullscreen";

// The value, or nothing when none is stored (or the table is not there yet). Throws
// EDatabaseError when the database cannot be read.
std::optional<std::string> ReadStationPref(TIBQuery& query, const std::string& station,
                                           const std::string& name);
// Stores the value (committed), making the table when it is missing.
void WriteStationPref(TIBTransaction& transaction, TIBQuery& query, const std::string& station,
                      const std::string& name, const std::string& value);
// Makes the table when it is missing (committed).
void CreateStationPrefsTable(TIBTransaction& transaction, TIBQuery& query);
