#include "store/ib_database.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <vector>

#include "store/connection_params.h"
#include "store/fb_status.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"

namespace {

template <class T>
void Erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

Firebird::IAttachment* OpenAttachment(const std::string& path, TConnectPurpose purpose) {
    const std::vector<unsigned char> dpb = ConnectionParams(CredentialsFromEnvironment(), purpose);
    return FbCall([&](Firebird::ThrowStatusWrapper* st) {
        FbPtr<Firebird::IProvider> dispatcher(FbMaster()->getDispatcher());
        const auto length = static_cast<unsigned>(dpb.size());
        return purpose == TConnectPurpose::Create
                   ? dispatcher->createDatabase(st, path.c_str(), length, dpb.data())
                   : dispatcher->attachDatabase(st, path.c_str(), length, dpb.data());
    });
}

}  // namespace

TIBDatabase::TIBDatabase() = default;

TIBDatabase::~TIBDatabase() {
    try {
        Disconnect();
    } catch (...) {
        // Releasing the attachment below still ends it inside the library.
    }
    for (TIBQuery* query : queries_) query->DatabaseGone();
    for (TIBTransaction* transaction : transactions_) transaction->DatabaseGone();
}

void TIBDatabase::SetDatabaseName(std::string path) {
    databaseName_ = std::move(path);
}

void TIBDatabase::Connect() {
    if (Connected()) return;
    attachment_.reset(OpenAttachment(databaseName_, TConnectPurpose::Attach));
}

void TIBDatabase::CreateDatabase() {
    if (Connected()) throw EDatabaseError("Database is already connected");
    attachment_.reset(OpenAttachment(databaseName_, TConnectPurpose::Create));
}

void TIBDatabase::Disconnect() {
    if (!Connected()) return;
    for (TIBQuery* query : queries_) query->DropHandles();
    for (TIBTransaction* transaction : transactions_) transaction->RollbackQuietly();
    FbCall([&](Firebird::ThrowStatusWrapper* st) { attachment_->detach(st); });
    attachment_.Forget();
}

Firebird::IAttachment* TIBDatabase::Attachment() const {
    if (!attachment_) throw EDatabaseError("Database not connected");
    return attachment_.get();
}

void TIBDatabase::Add(TIBTransaction* transaction) {
    transactions_.push_back(transaction);
}
void TIBDatabase::Remove(TIBTransaction* transaction) {
    Erase(transactions_, transaction);
    for (TIBQuery* query : queries_)
        if (query->transaction_ == transaction) query->TransactionGone();
}
void TIBDatabase::Add(TIBQuery* query) {
    queries_.push_back(query);
}
void TIBDatabase::Remove(TIBQuery* query) {
    Erase(queries_, query);
}

void TIBDatabase::CloseQueriesOf(const TIBTransaction* transaction) {
    for (TIBQuery* query : queries_)
        if (query->transaction_ == transaction) query->Close();
}
