#pragma once
// Reads the shop journal on a thread of its own, with a connection of its own, so that whoever
// asks never waits for the database: a month of a busy line's rows (about 85,000) takes the
// database a few hundred milliseconds, and the settings window's journal page asks from the
// window's thread, which also polls the controller every 100 ms.
//
// Read() hands the range to the thread and returns at once with the read's number (1, 2, ...).
// When the read is done, `onDone` runs on the reader's thread with that number and either the
// rows, oldest first, with the positionings per profile among them and the counts per hour
// for the chart, or the database's error. Rows are kept up to a limit, the newest of the range
// (a year of a busy line is a million rows, a few hundred megabytes); the counts and the chart
// are always of the whole range.
// Only the newest read counts: asking again abandons a read that waits or runs (its onDone never
// runs). A result already handed to onDone may still be on its way to the asker when it asks
// again, so the asker keeps the number of its newest read and drops any other.
//
// The connection is made at the first read and kept for the next; a failed read drops it, and
// the next read connects again. Destroying the reader abandons the read under way and waits
// for its thread.
//
//   TJournalReader reader("MV.GDB", [](TJournalSelection s) { /* post s to the window */ });
//   reader.Read("2026-12-01", "2027-01-01");  // → 1; onDone(TJournalSelection{1, ...}) follows

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/journal.h"
#include "store/journal_hours.h"

struct TJournalSelection {
    std::uint64_t Number = 0;
    std::vector<TJournalRow> Rows;  // the newest of the range, up to the reader's limit
    std::size_t Total = 0;          // rows in the range, those not kept among them
    std::vector<std::pair<std::string, int>> PerProfile;  // see TJournalSummary
    TJournalHours Hours;                                  // for the chart, counted per hour
    std::optional<std::string> Error;                     // the read failed: why

    // Only the newest rows of the range were kept.
    bool Cut() const { return Total > Rows.size(); }
};

// Rows a reader keeps of a range unless told otherwise: more than a month of a busy line
// (about 85,000), about 30 MB.
inline constexpr std::size_t kJournalRowsKept = 100000;

class TJournalReader {
  public:
    TJournalReader(std::string location, std::function<void(TJournalSelection)> onDone);
    ~TJournalReader();
    TJournalReader(const TJournalReader&) = delete;
    TJournalReader& operator=(const TJournalReader&) = delete;

    // The rows from `since` up to but not including `until`, as ReadJournal takes them; of more
    // than `rowsKept`, the newest.
    std::uint64_t Read(std::string since, std::string until,
                       std::size_t rowsKept = kJournalRowsKept);

  private:
    struct Request {
        std::uint64_t number;
        std::string since;
        std::string until;
        std::size_t rowsKept;
    };
    void Run();
    // Reads one range on the thread's connection; the selection carries the error when it fails.
    TJournalSelection ReadRange(class TJournalReadConnection& connection, const Request& request);

    std::string location_;
    std::function<void(TJournalSelection)> onDone_;
    std::mutex mu_;
    std::condition_variable wake_;
    std::optional<Request> waiting_;
    std::uint64_t asked_ = 0;               // the last number given out
    std::atomic<std::uint64_t> newest_{0};  // read under way goes on while it is the newest
    bool stopping_ = false;
    std::thread thread_;
};
