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
                               std::function<void(const std::string&)> onDisabled)
    : location_(std::move(location)), onDisabled_(std::move(onDisabled)) {
    thread_ = std::thread([this] { Run(); });
}

TJournalWriter::~TJournalWriter() {
    WaitWritten(kFlushMs);
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TJournalWriter::Add(TJournalRow row) {
    {
        std::lock_guard lock(mu_);
        if (disabled_) return;
        if (held_.size() >= kMaxHeld) {
            ++dropped_;
            return;
        }
        held_.push_back({std::move(row), Clock::now()});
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
            // The database is away: tried again after a pause.
        }
        connection.Drop();
        retryMs = std::min(std::max(retryMs * 2, 250), kMaxRetryMs);
    }
}

void TJournalWriter::WriteHeld(TJournalConnection& connection) {
    std::vector<Entry> batch;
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
        const Clock::time_point now = Clock::now();
        auto age = [&](Clock::time_point at) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(now - at).count();
        };
        if (!connection.transaction.Active()) connection.transaction.StartTransaction();
        for (const Entry& entry : batch)
            InsertJournalRow(connection.query, entry.row, age(entry.at));
        if (dropped > 0) {
            TJournalRow note;
            note.Station = batch.empty() ? std::string() : batch.back().row.Station;
            note.Kind = TJournalKind::kRowsDropped;
            note.Detail = std::to_string(dropped);
            InsertJournalRow(connection.query, note, 0);
        }
        connection.transaction.Commit();
    } catch (...) {
        std::lock_guard lock(mu_);
        writing_ = false;
        throw;
    }
    {
        std::lock_guard lock(mu_);
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(batch.size()));
        dropped_ -= dropped;
        writing_ = false;
    }
    written_.notify_all();
}
