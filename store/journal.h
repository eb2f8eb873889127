#pragma once
// The shop journal in the settings database: what the machine did (positionings sent and
// refused, homings, the line lost and back) and who changed what (parameters, profiles), one row
// per event in the table `journal`. The tables `variables` and `goods` are not touched, so older
// databases and other programs reading them go on as before; a database without the table gains
// it when a station or mvdb first needs it.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TIBQuery;
class TIBTransaction;

enum class TJournalKind {
    kPositioned,      // a positioning went out: target, unit count, position reached
    kRefused,         // a positioning was refused: the refusal's text
    kHoming,          // the homing sequence went out
    kLinkLost,        // the port was lost: how
    kLinkBack,        // the port is open again
    kParameter,       // a parameter changed: key, old and new value ("changed" for PWD)
    kProfileCreated,  // name and length
    kProfileEdited,   // old and new name and length
    kProfileDeleted,  // name and length
    kRowsDropped,     // rows that found no room while the database was away: how many
    kController,      // another controller on the line, and the operator's confirmation
    kScan,            // a code scanned: what it found (order, piece), or that it found nothing
    kOrderDone,       // every item of an order is done
};

// The kind as the table stores it ("positioned", "refused", ...), and back; nothing for a text
// that names no kind.
std::string_view JournalKindName(TJournalKind kind);
std::optional<TJournalKind> JournalKindOf(std::string_view name);
// The kind as the operator reads it: "Позиционирование", "Отказ", ...
std::string_view JournalKindLabel(TJournalKind kind);  // UTF-8

struct TJournalRow {
    std::int64_t Id = 0;  // given by the database
    std::string Time;     // as read: "2026-12-13 15:07:39.1230" (server time)
    // When the event happened, by this computer's clock; unset (the epoch) means "now" to the
    // writer. It becomes the server's time of the event when the row is written.
    std::chrono::system_clock::time_point At{};
    std::string Station;  // host name, Windows-1251
    TJournalKind Kind = TJournalKind::kPositioned;
    std::string Profile;  // Windows-1251, empty when none
    std::optional<long double> TargetMm;
    std::optional<std::int32_t> Units;
    std::optional<long double> ReachedMm;
    std::string Detail;  // Windows-1251
    // An order item (order_items.id) one more piece of which is done: counted in the database
    // in the same transaction that writes the row, so the count and its row go in together.
    std::optional<std::int64_t> CountItem;
};

// Whether the database has the table, and making it (committed at once). Throws EDatabaseError.
bool JournalTableExists(TIBQuery& query);
void CreateJournalTable(TIBTransaction& transaction, TIBQuery& query);
// The table's index on the time column (descending), which lets ReadJournal read a day of a
// year's rows without scanning them all; whether it is there, and making it (committed at once,
// or nothing made). Only the table's owner or an administrator may make it. Throws
// EDatabaseError.
bool JournalIndexExists(TIBQuery& query);
void CreateJournalIndex(TIBTransaction& transaction, TIBQuery& query);

// Inserts the row in the active transaction (started when none is), its time `ageMs`
// milliseconds before the server's present time: a row kept while the database was away keeps
// the time of its event. Throws EDatabaseError.
void InsertJournalRow(TIBQuery& query, const TJournalRow& row, std::int64_t ageMs);

// The rows from `since` up to but not including `until` ("2026-12-13", or with a time), oldest
// first. Throws EDatabaseError.
std::vector<TJournalRow> ReadJournal(TIBQuery& query, const std::string& since,
                                     const std::string& until);
// The same rows one at a time, none kept: a year of them is a few hundred megabytes. What `each`
// throws ends the read and goes to the caller.
void ForEachJournalRow(TIBQuery& query, const std::string& since, const std::string& until,
                       const std::function<void(TJournalRow)>& each);
// Where the newest `rows` rows of the range begin: the time of the oldest of them, as
// ReadJournal takes a `since` ("2026-12-13 15:07:39.1230"); `since` itself when the range holds
// no more than that. Rows sharing that time all belong to the newest.
std::string NewestJournalRowsSince(TIBQuery& query, const std::string& since,
                                   const std::string& until, std::size_t rows);
// What a range holds, in one read of it: how many rows, and the positionings counted per profile
// name (Windows-1251; empty for a length sent with OK), in the order the names first appear.
struct TJournalSummary {
    std::size_t Rows = 0;
    std::vector<std::pair<std::string, int>> PerProfile;
};
TJournalSummary ReadJournalSummary(TIBQuery& query, const std::string& since,
                                   const std::string& until);

// Days as the journal's readers name them: "2026-12-13" or "13.12.2026"; the text the range of
// ReadJournal takes ("2026-12-13"), or nothing for anything else.
std::optional<std::string> JournalDay(std::string_view text);
std::string DayAfter(const std::string& day);
// This computer's date today.
std::string Today();

// A row as its readers see it, column by column (UTF-8): time to the second, station, event,
// profile, length, units, position reached (decimal commas), details; and the columns' headings.
inline constexpr std::size_t kJournalColumns = 8;
const std::array<std::string_view, kJournalColumns>& JournalHeadings();
std::array<std::string, kJournalColumns> JournalFields(const TJournalRow& row);

// The rows as a spreadsheet in a Russian locale opens them: UTF-8 with a byte-order mark, a
// header line, ";" between fields, decimal commas, fields with ";", quotes or line breaks in
// double quotes; lines end with CR LF. The file's start (the mark and the header line) and each
// row's line apart, for a file written row by row as they are read.
std::string JournalCsv(const std::vector<TJournalRow>& rows);
std::string JournalCsvStart();
std::string JournalCsvLine(const TJournalRow& row);
// The rows of a range as that file, handed to `write` a piece at a time as they are read (the
// start, then a line per row), none kept; returns how many rows. What `write` throws ends the
// read and goes to the caller. Throws EDatabaseError.
std::size_t WriteJournalCsv(TIBQuery& query, const std::string& since, const std::string& until,
                            const std::function<void(std::string_view)>& write);
