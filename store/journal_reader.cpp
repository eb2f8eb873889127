/*
 * Runs journal reads on a worker thread with its own connection, so the caller does not wait for
 * the database. Read stores the newest request and wakes the thread. Run takes that request, and
 * ReadRange reads the summary, the newest rows and the hourly data. onDone_ gets the result only
 * when no newer request has come in meanwhile. A newer request or the destructor abandons a read
 * under way at its next check, and a database error drops the connection so that the next read
 * connects again.
 */
#include "store/journal_reader.h"

#include <algorithm>
#include <exception>

#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"

// The reader's own connection, made at the first read and dropped when a read fails.
class TJournalReadConnection {
  public:
    explicit TJournalReadConnection(const std::string& location) {
        database.SetDatabaseName(location);
    }
    // Ends the read's transaction, so that a window left open for hours holds no transaction
    // open on a journal that keeps growing.
    void EndRead() {
        if (transaction.Active()) transaction.Commit();
    }
    void Drop() noexcept {
        try {
            database.Disconnect();
        } catch (...) {
            // A connection that has gone cannot fail to go.
        }
    }

    TIBDatabase database;
    // Members are built in declaration order, so the transaction and query are given a database
    // that already exists, and they are destroyed before it.
    TIBTransaction transaction{database};
    TIBQuery query{database, transaction};
};

namespace {

// A newer read was asked for, or the reader is going: the read under way ends where it is.
struct Abandoned {};

}  // namespace

TJournalReader::TJournalReader(std::string location, std::function<void(TJournalSelection)> onDone)
    : location_(std::move(location)), onDone_(std::move(onDone)) {
    thread_ = std::thread([this] { Run(); });
}

TJournalReader::~TJournalReader() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
        // Zeroing the newest number makes a read under way abandon itself at its next check.
        newest_ = 0;
    }
    wake_.notify_all();
    thread_.join();
}

std::uint64_t TJournalReader::Read(std::string since, std::string until, std::size_t rowsKept) {
    std::uint64_t number;
    {
        std::lock_guard lock(mu_);
        number = ++asked_;
        // Only the newest request is kept; an older one still waiting is replaced unread.
        waiting_ = Request{number, std::move(since), std::move(until), rowsKept};
        newest_ = number;
    }
    wake_.notify_all();
    return number;
}

void TJournalReader::Run() {
    TJournalReadConnection connection(location_);
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mu_);
            wake_.wait(lock, [&] { return stopping_ || waiting_; });
            if (stopping_) return;
            request = std::move(*waiting_);
            waiting_.reset();
        }
        try {
            TJournalSelection selection = ReadRange(connection, request);
            // onDone_ runs on the reader's thread; a result that a newer request has overtaken is
            // dropped without a call.
            if (newest_ == request.number) onDone_(std::move(selection));
        } catch (const Abandoned&) {
            try {
                // An abandoned read still ends its transaction; when even that fails, the
                // connection is dropped.
                connection.EndRead();
            } catch (const std::exception&) {
                connection.Drop();
            }
        }
    }
}

TJournalSelection TJournalReader::ReadRange(TJournalReadConnection& connection,
                                            const Request& request) {
    const std::string& since = request.since;
    const std::string& until = request.until;
    TJournalSelection selection;
    selection.Number = request.number;
    auto goOn = [&] {
        if (newest_ != request.number) throw Abandoned{};
    };
    try {
        TIBQuery& query = connection.query;
        connection.database.Connect();
        TJournalSummary summary = ReadJournalSummary(query, since, until);
        selection.Total = summary.Rows;
        selection.PerProfile = std::move(summary.PerProfile);
        goOn();
        const std::string from =
            selection.Total > request.rowsKept
                ? NewestJournalRowsSince(query, since, until, request.rowsKept)
                : since;
        ForEachJournalRow(query, from, until, [&](TJournalRow row) {
            goOn();
            selection.Rows.push_back(std::move(row));
        });
        // Rows that share the boundary time, or rows written after the summary, can make more rows
        // than it counted; Total is never below the number read.
        selection.Total = std::max(selection.Total, selection.Rows.size());
        selection.Hours = ReadJournalHours(query, since, until);
        connection.EndRead();
    } catch (const std::exception& e) {
        // On any failure the rows read so far are dropped and the error text is returned in their
        // place.
        connection.Drop();
        selection.Rows.clear();
        selection.Error = e.what();
    }
    return selection;
}
