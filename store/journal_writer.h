#pragma once
// Writes the shop journal on a thread of its own, so that a journal row never waits on the
// line, the poll or a database that is away: Add takes the row at once.
//
// The writer has its own connection to the settings database. It writes rows in the order they
// were added, each with the time of its event (server time). While the database cannot take
// them (a server down, a full disk) it keeps them, at most kMaxHeld, and tries again after a
// growing pause of up to kMaxRetryMs; rows beyond that limit are counted and the count is
// journaled once rows go in again. On a database without the table it makes the table; where
// it may not (a user without the right on a server) it keeps no journal, tells OnDisabled why,
// once, and drops what it is given. It connects as soon as it starts, and a table without its
// index on time gains it then, where the user may; elsewhere the journal is kept without it,
// said once on standard error.
//
// Nothing is lost at the end of a run either: given a spool file (journal_spool.h), the writer
// starts with the rows an earlier run kept there, writes them before any new row, and at Close
// keeps there whatever the database has still not taken.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "store/journal.h"

// What became of the rows at the end of a run.
struct TJournalEnd {
    std::size_t kept = 0;  // rows kept in the spool file for the next start
    std::size_t lost = 0;  // rows neither written nor kept
    std::filesystem::path file;
    std::string error;  // why the spool could not take them, when lost > 0
};

class TJournalWriter {
  public:
    static constexpr std::size_t kMaxHeld = 10000;
    static constexpr int kMaxRetryMs = 5000;
    static constexpr int kFlushMs = 3000;

    // `location` as the station's own connection has it; `onDisabled` runs on the writer's
    // thread. With a `spool` file, the rows kept there come first (a file that cannot be read
    // is left as it is, and SpoolError says why).
    TJournalWriter(std::string location, std::function<void(const std::string&)> onDisabled,
                   std::filesystem::path spool = {});
    // Closes, when Close has not run.
    ~TJournalWriter();
    TJournalWriter(const TJournalWriter&) = delete;
    TJournalWriter& operator=(const TJournalWriter&) = delete;

    void Add(TJournalRow row);
    // Blocks until every row added so far is in the database, or `timeoutMs` passed; false
    // then. For tests, benchmarks and the end of a run.
    bool WaitWritten(int timeoutMs);
    std::size_t Held() const;
    bool Disabled() const;
    // The rows an earlier run had kept in the spool file; why the file could not be read.
    std::size_t FromSpool() const { return fromSpool_; }
    const std::string& SpoolError() const { return spoolError_; }

    // Writes what it holds, waiting at most kFlushMs, ends the thread and keeps the rest in the
    // spool file. Later rows are dropped. Runs once; later calls give the same result.
    TJournalEnd Close();

  private:
    void Run();
    // Writes the first of the held rows in order, in one transaction; throws when the database
    // could not take them, which leaves them held.
    void WriteHeld(class TJournalConnection& connection);
    // The spool file holds the spooled rows not written yet.
    void RewriteSpool();

    std::string location_;
    std::function<void(const std::string&)> onDisabled_;
    std::filesystem::path spool_;
    std::size_t fromSpool_ = 0;
    std::string spoolError_;
    mutable std::mutex mu_;
    std::condition_variable wake_;     // rows added, or the end
    std::condition_variable written_;  // rows went in
    std::deque<TJournalRow> held_;
    std::size_t spooled_ = 0;    // the first held rows that are also in the spool file
    std::uint64_t dropped_ = 0;  // rows that found no room, not journaled yet
    bool writing_ = false;       // the thread has rows out of held_ in a transaction
    bool stopping_ = false;
    bool disabled_ = false;
    bool closed_ = false;
    TJournalEnd end_;
    std::thread thread_;
};
