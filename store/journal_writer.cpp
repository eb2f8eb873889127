#include "store/journal_writer.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "store/connection_errors.h"
#include "store/database_error.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/journal_spool.h"
#include "store/orders.h"

namespace {

// The row that says how many rows found no room, after `rows`.
TJournalRow DroppedNote(const std::vector<TJournalRow>& rows, std::uint64_t dropped) {
    TJournalRow note;
    note.Station = rows.empty() ? std::string() : rows.back().Station;
    note.Kind = TJournalKind::kRowsDropped;
    note.Detail = std::to_string(dropped);
    note.At = std::chrono::system_clock::now();
    return note;
}

}  // namespace

// The writer's own connection, made when rows wait and dropped when a write fails.
class TJournalConnection {
  public:
    explicit TJournalConnection(const std::string& location) { database.SetDatabaseName(location); }
    // Connects and makes sure the table is there; throws EDatabaseError when the database
    // cannot be reached, and ECannotKeep when the table cannot be made.
    void Ready() {
        if (database.Connected()) return;
        database.Connect();
        if (!JournalTableExists(query)) {
            try {
                CreateJournalTable(transaction, query);
            } catch (const EDatabaseError& e) {
                throw ECannotKeep(e.what());
            }
        }
        if (!indexLooked_) AddIndex();
    }
    void Drop() noexcept {
        try {
            database.Disconnect();
        } catch (...) {
            // A connection that has gone cannot fail to go.
        }
    }

    struct ECannotKeep : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    TIBDatabase database;
    TIBTransaction transaction{database};
    TIBQuery query{database, transaction};

  private:
    // A table made before it had its index on time gains it, once per run. Where this user may
    // not make it (or another connection holds the table) the journal is kept without it, which
    // only makes reading a day slower: said once on standard error.
    void AddIndex() {
        try {
            if (!JournalIndexExists(query)) CreateJournalIndex(transaction, query);
        } catch (const EDatabaseError& e) {
            if (IsConnectionLost(e.ErrorCode())) throw;
            std::string why = e.what();
            std::replace(why.begin(), why.end(), '\n', ' ');
            std::fprintf(stderr,
                         "talvo: журнал без индекса по времени, чтение дня просматривает "
                         "всю таблицу: %s\n",
                         why.c_str());
        }
        indexLooked_ = true;
    }

    bool indexLooked_ = false;
};

TJournalWriter::TJournalWriter(std::string location,
                               std::function<void(const std::string&)> onDisabled,
                               std::filesystem::path spool)
    : location_(std::move(location)), onDisabled_(std::move(onDisabled)), spool_(std::move(spool)) {
    if (!spool_.empty()) {
        try {
            const std::vector<TJournalRow> kept = ReadJournalSpool(spool_, location_);
            held_.assign(kept.begin(), kept.end());
            fromSpool_ = spooled_ = kept.size();
        } catch (const std::exception& e) {
            // Left as it is for someone to look at; this run keeps nothing there.
            spoolError_ = e.what();
            spool_.clear();
        }
    }
    thread_ = std::thread([this] { Run(); });
}

TJournalWriter::~TJournalWriter() {
    Close();
}

void TJournalWriter::Add(TJournalRow row) {
    if (row.At == std::chrono::system_clock::time_point{}) row.At = std::chrono::system_clock::now();
    {
        std::lock_guard lock(mu_);
        if (disabled_ || closed_) return;
        if (held_.size() >= kMaxHeld) {
            ++dropped_;
            return;
        }
        held_.push_back(std::move(row));
    }
    wake_.notify_one();
}

bool TJournalWriter::WaitWritten(int timeoutMs) {
    std::unique_lock lock(mu_);
    return written_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return disabled_ || (held_.empty() && dropped_ == 0 && !writing_);
    });
}

std::size_t TJournalWriter::Held() const {
    std::lock_guard lock(mu_);
    return held_.size();
}

bool TJournalWriter::Disabled() const {
    std::lock_guard lock(mu_);
    return disabled_;
}

TJournalEnd TJournalWriter::Close() {
    {
        std::lock_guard lock(mu_);
        if (closed_) return end_;
    }
    WaitWritten(kFlushMs);
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    std::lock_guard lock(mu_);
    closed_ = true;
    std::vector<TJournalRow> rest(held_.begin(), held_.end());
    if (dropped_ > 0) rest.push_back(DroppedNote(rest, dropped_));
    if (disabled_ || rest.empty()) return end_;
    if (spool_.empty()) {
        end_.lost = rest.size();
        end_.error = spoolError_.empty() ? "no spool file" : spoolError_;
        return end_;
    }
    try {
        WriteJournalSpool(spool_, location_, rest);
        end_.kept = rest.size();
        end_.file = spool_;
    } catch (const std::exception& e) {
        end_.lost = rest.size();
        end_.error = e.what();
    }
    return end_;
}

void TJournalWriter::Run() {
    TJournalConnection connection(location_);
    // Ready at the start, not at the first row: an older table gains its index while nothing
    // waits for it. What fails here is met again, and told, when rows come.
    try {
        connection.Ready();
    } catch (const std::exception&) {
        connection.Drop();
    }
    int retryMs = 0;
    for (;;) {
        {
            std::unique_lock lock(mu_);
            auto work = [&] { return stopping_ || ((!held_.empty() || dropped_) && !disabled_); };
            if (retryMs > 0)
                wake_.wait_for(lock, std::chrono::milliseconds(retryMs), [&] { return stopping_; });
            else
                wake_.wait(lock, work);
            if (stopping_) return;
            if (!work()) continue;
        }
        try {
            connection.Ready();
            WriteHeld(connection);
            retryMs = 0;
            continue;
        } catch (const TJournalConnection::ECannotKeep& e) {
            {
                std::lock_guard lock(mu_);
                disabled_ = true;
                held_.clear();
            }
            written_.notify_all();
            if (onDisabled_) onDisabled_(e.what());
            return;
        } catch (const std::exception&) {
            // The database is away, or refused the rows: the connection goes with what the
            // failed transaction holds, and the rows are tried again after a pause.
        }
        connection.Drop();
        retryMs = std::min(std::max(retryMs * 2, 250), kMaxRetryMs);
    }
}

void TJournalWriter::WriteHeld(TJournalConnection& connection) {
    std::vector<TJournalRow> batch;
    std::uint64_t dropped;
    {
        std::lock_guard lock(mu_);
        const std::size_t count = std::min<std::size_t>(held_.size(), 500);
        batch.assign(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
        // The rows that found no room came after every held one: their count follows the last.
        dropped = count == held_.size() ? dropped_ : 0;
        writing_ = true;
    }
    try {
        const auto now = std::chrono::system_clock::now();
        auto age = [&](const TJournalRow& row) {
            // A clock set back since the event makes no row younger than now.
            return std::max<std::int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(now - row.At).count());
        };
        if (!connection.transaction.Active()) connection.transaction.StartTransaction();
        for (const TJournalRow& row : batch) {
            InsertJournalRow(connection.query, row, age(row));
            if (row.CountItem) CountPieceDone(connection.query, *row.CountItem);
        }
        if (dropped > 0) InsertJournalRow(connection.query, DroppedNote(batch, dropped), 0);
        connection.transaction.Commit();
    } catch (...) {
        std::lock_guard lock(mu_);
        writing_ = false;
        throw;
    }
    bool spoolChanged = false;
    {
        std::lock_guard lock(mu_);
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(batch.size()));
        dropped_ -= dropped;
        const std::size_t fromSpool = std::min(spooled_, batch.size());
        spooled_ -= fromSpool;
        spoolChanged = fromSpool > 0;
        writing_ = false;
    }
    // Before anyone hears that the rows are in: a spool that still held them would write them
    // again at the next start.
    if (spoolChanged) RewriteSpool();
    written_.notify_all();
}

void TJournalWriter::RewriteSpool() {
    std::vector<TJournalRow> rest;
    {
        std::lock_guard lock(mu_);
        rest.assign(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(spooled_));
    }
    try {
        WriteJournalSpool(spool_, location_, rest);
    } catch (const std::exception&) {
        // Left as it was: the next start writes its rows again rather than losing any.
    }
}
