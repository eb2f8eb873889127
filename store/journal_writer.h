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

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "store/journal.h"

class TJournalWriter {
  public:
    static constexpr std::size_t kMaxHeld = 10000;
    static constexpr int kMaxRetryMs = 5000;
    static constexpr int kFlushMs = 3000;

    // `location` as the station's own connection has it; `onDisabled` runs on the writer's
    // thread.
    TJournalWriter(std::string location, std::function<void(const std::string&)> onDisabled);
    // Writes what it holds first, waiting at most kFlushMs.
    ~TJournalWriter();
    TJournalWriter(const TJournalWriter&) = delete;
    TJournalWriter& operator=(const TJournalWriter&) = delete;

    void Add(TJournalRow row);
    // Blocks until every row added so far is in the database, or `timeoutMs` passed; false
    // then. For tests, benchmarks and the end of a run.
    bool WaitWritten(int timeoutMs);
    std::size_t Held() const;
    bool Disabled() const;

  private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        TJournalRow row;
        Clock::time_point at;
    };
    void Run();
    // Writes the first of the held rows in order, in one transaction; throws when the database
    // could not take them, which leaves them held.
    void WriteHeld(class TJournalConnection& connection);

    std::string location_;
    std::function<void(const std::string&)> onDisabled_;
    mutable std::mutex mu_;
    std::condition_variable wake_;     // rows added, or the end
    std::condition_variable written_;  // rows went in
    std::deque<Entry> held_;
    std::uint64_t dropped_ = 0;  // rows that found no room, not journaled yet
    bool writing_ = false;       // the thread has rows out of held_ in a transaction
    bool stopping_ = false;
    bool disabled_ = false;
    std::thread thread_;
};
