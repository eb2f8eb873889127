/*
 * Supplies the kept settings database that holds a year's journal. YearJournal builds a path in
 * the cache folder from the row count, and returns that path at once if a file is already there.
 * If not, Make creates a fresh settings database under a ".part" name, drops the time index and
 * fills the journal with one statement run on the server. It then rebuilds the index and prints
 * how long each step took. The finished file is then renamed into place.
 */
#include "year_journal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/test_connection.h"
#include "store/journal.h"
#include "store/settings_schema.h"
#include "store/table_access.h"

namespace {

// One statement on the server's side, one transaction: no row crosses the client interface.
constexpr char kFill[] =
    "execute block (n integer = ?) as"
    " declare i integer = 0;"
    " declare r integer;"
    " begin"
    "  while (i < n) do begin"
    "   r = mod(i, 10);"
    "   insert into journal (event_time, station, kind, profile, target_mm, units, reached_mm,"
    "    detail)"
    "   values (dateadd(:i * (31536000000 / :n) millisecond to timestamp '2025-01-01 00:00:00'),"
    "    'STATION-' || mod(:i, 3), iif(:r = 9, 'refused', 'positioned'),"
    "    'Profile ' || mod(:i, 12), 5 + mod(:i, 12) * 0.25, 4000 + mod(:i, 12) * 200,"
    "    iif(:r = 9, null, 5 + mod(:i, 12) * 0.25),"
    "    iif(:r = 9, 'Размер не соответ заданному диапазону!!!', null));"
    "   i = i + 1;"
    "  end"
    " end";

// When TALVO_CACHE is set, it replaces the whole root, so TALVO_CACHE=/data gives
// /data/journal-bench. Otherwise the root is HOME/.cache/talvo, with /tmp used when HOME is unset.
std::filesystem::path CacheFolder() {
    const char* cache = std::getenv("TALVO_CACHE");
    const char* home = std::getenv("HOME");
    const std::filesystem::path root =
        cache ? cache : std::filesystem::path(home ? home : "/tmp") / ".cache/talvo";
    return root / "journal-bench";
}

void Make(const std::string& path, int rows) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    TNewDatabaseOptions options;
    // No device is ever opened from this database's port, and PageStation overwrites COMPORT
    // before it starts a station.
    options.ComPort = "/nonexistent/port";
    CreateSettingsDatabase(path, options);
    TestConnection c(path);
    TIBTransaction& transaction = c.transaction;
    TIBQuery& query = c.query;
    // Filled first, indexed after: one pass over sorted keys instead of a million inserts into
    // the index.
    ChangeData(transaction, query, "drop index journal_time", {});
    // The row count is passed as the block's only parameter, n. Row i gets i steps of the same
    // length from the year's start. The rows where i mod 10 is 9 become refusals with no reached
    // size and with a detail text.
    ChangeData(transaction, query, kFill, {std::to_string(rows)});
    const auto filled = Clock::now();
    // Rebuilds the dropped index over every row in one pass. The time from filled until now is
    // printed as the index's time.
    CreateJournalIndex(transaction, query);
    c.database.Disconnect();
    auto seconds = [](auto d) { return std::chrono::duration<double>(d).count(); };
    std::printf("made %s: %d rows in %.1f s, their index in %.1f s\n", path.c_str(), rows,
                seconds(filled - start), seconds(Clock::now() - filled));
}

}  // namespace

std::string YearJournal(int rows) {
    const std::filesystem::path folder = CacheFolder();
    std::filesystem::create_directories(folder);
    // Each row count gets its own file: 1000000 gives year-1000000.gdb.
    const std::string path = (folder / ("year-" + std::to_string(rows) + ".gdb")).string();
    // A file that already exists is returned as it is, with no check of its contents.
    if (std::filesystem::exists(path)) return path;
    // Made under another name and renamed when whole, so a run cut short leaves no half file.
    const std::string part = path + ".part";
    // Clears a ".part" file left by an earlier run that was cut short; if none exists, remove does
    // nothing.
    std::filesystem::remove(part);
    Make(part, rows);
    std::filesystem::rename(part, path);
    return path;
}
