/*
 * Keeps one attachment to the settings database and the queries and transactions registered on it.
 * OpenAttachment probes a remote server first, then attaches or creates, turning library failures
 * into errors that name the location. Run passes each failure through Examined, which on a lost
 * connection releases every tracked handle, drops the attachment and sets lost_, so the next
 * Attachment call attaches again. Disconnect, DropDatabase and the destructor end statements
 * through the tracked objects before the attachment goes.
 */
#include "store/ib_database.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <vector>

#include "store/connection_errors.h"
#include "store/database_location.h"
#include "store/fb_engine.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/server_probe.h"

namespace {

// Removes every entry equal to item, so an object tracked twice is fully untracked.
void Erase(std::vector<TIBTracked*>& list, TIBTracked* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// A server that does not answer is found within this time, instead of the minutes the library
// would wait.
constexpr int kServerAnswerMs = 5000;

Firebird::IAttachment* OpenAttachment(const std::string& path, TConnectPurpose purpose) {
    const TDatabaseLocation location = ParseDatabaseLocation(path);
    // The probe runs before the library is asked, so a silent server fails within kServerAnswerMs.
    if (location.Remote())
        if (auto reason = ServerUnreachable(location, kServerAnswerMs))
            throw ServerNotReached(path, *reason);
    const std::vector<unsigned char> dpb = ConnectionParams(CredentialsFromEnvironment(), purpose);
    try {
        return FbCall([&](Firebird::ThrowStatusWrapper* st) {
            // The dispatcher is released when the lambda ends; the returned attachment belongs to
            // the caller.
            FbPtr<Firebird::IProvider> dispatcher(FbMaster()->getDispatcher());
            const auto length = static_cast<unsigned>(dpb.size());
            return purpose == TConnectPurpose::Create
                       ? dispatcher->createDatabase(st, path.c_str(), length, dpb.data())
                       : dispatcher->attachDatabase(st, path.c_str(), length, dpb.data());
        });
    } catch (const EDatabaseError& e) {
        const bool creating = purpose == TConnectPurpose::Create;
        // EngineMissing is reported only for a local path where nothing answered and the engine
        // does not load; every other failure is ConnectFailed.
        if (!location.Remote() && NothingAnsweredLocally(e.ErrorCode()) && !EngineLoadable())
            throw EngineMissing(path, e, ClientPluginsFolder(), creating);
        throw ConnectFailed(path, e, creating);
    }
}

}  // namespace

TIBDatabase::TIBDatabase() = default;

TIBDatabase::~TIBDatabase() {
    try {
        Disconnect();
    } catch (...) {
        // Releasing the attachment below still ends it inside the library.
    }
    // Runs after the attachment has ended, so each still-tracked item learns the database is
    // going.
    ForEachTracked([](TIBTracked& item) { item.DatabaseGone(); });
}

template <class Visit>
void TIBDatabase::ForEachTracked(Visit visit) {
    for (TIBTracked* query : queries_) visit(*query);
    for (TIBTracked* transaction : transactions_) visit(*transaction);
}

void TIBDatabase::SetDatabaseName(std::string path) {
    databaseName_ = std::move(path);
}

void TIBDatabase::Connect() {
    if (Connected()) return;
    Attach(TConnectPurpose::Attach);
}

void TIBDatabase::CreateDatabase() {
    // Refused rather than replacing a live attachment.
    if (Connected()) throw EDatabaseError("Database is already connected");
    Attach(TConnectPurpose::Create);
}

void TIBDatabase::DropDatabase() {
    // Attachment() may attach again after a lost connection, and throws when not connected before
    // any statement is ended.
    Firebird::IAttachment* attachment = Attachment();
    EndStatements();
    FbCall([&](Firebird::ThrowStatusWrapper* st) { attachment->dropDatabase(st); });
    // A successful drop ends the attachment itself; on failure the pointer stays owned.
    attachment_.Forget();
}

void TIBDatabase::Attach(TConnectPurpose purpose) {
    // reset releases any earlier attachment. lost_ is cleared only once the attach has succeeded.
    attachment_.reset(OpenAttachment(databaseName_, purpose));
    lost_ = false;
}

void TIBDatabase::Disconnect() {
    // Cleared first, so disconnecting after a lost connection also stops the automatic re-attach.
    lost_ = false;
    if (!Connected()) return;
    EndStatements();
    FbCall([&](Firebird::ThrowStatusWrapper* st) { attachment_->detach(st); });
    attachment_.Forget();
}

void TIBDatabase::EndStatements() noexcept {
    ForEachTracked([](TIBTracked& item) { item.EndStatements(); });
}

Firebird::IAttachment* TIBDatabase::Attachment() {
    // Re-attaches only after a lost connection; a database never connected or disconnected throws.
    if (!attachment_ && lost_) Attach(TConnectPurpose::Attach);
    if (!attachment_) throw EDatabaseError("Database not connected");
    return attachment_.get();
}

EDatabaseError TIBDatabase::Examined(const EDatabaseError& error) {
    // Only lost-connection codes with a live attachment are converted. A later failure after the
    // drop passes through unchanged.
    if (!IsConnectionLost(error.ErrorCode()) || !attachment_) return error;
    // Every handle on the dead connection is only released: a call on it would fail again.
    ForEachTracked([](TIBTracked& item) { item.ConnectionGone(); });
    attachment_.reset();
    lost_ = true;
    return ConnectionLost(databaseName_, error);
}

void TIBDatabase::Track(TIBTransaction& transaction) {
    transactions_.push_back(&transaction);
}
void TIBDatabase::Untrack(TIBTransaction& transaction) {
    Erase(transactions_, &transaction);
    // Queries forget the transaction being untracked.
    for (TIBTracked* query : queries_) query->TransactionGone(transaction);
}
void TIBDatabase::Track(TIBQuery& query) {
    queries_.push_back(&query);
}
void TIBDatabase::Untrack(TIBQuery& query) {
    Erase(queries_, &query);
}

void TIBDatabase::TransactionEnds(const TIBTransaction& transaction) {
    for (TIBTracked* query : queries_) query->TransactionEnds(transaction);
}
