#include "store/ib_transaction.h"

#include <firebird/Interface.h>

#include "store/fb_status.h"
#include "store/ib_database.h"

TIBTransaction::TIBTransaction(TIBDatabase& database) : database_(&database) {
    database.Add(this);
}

TIBTransaction::~TIBTransaction() {
    RollbackQuietly();
    if (database_) database_->Remove(this);
}

TIBDatabase& TIBTransaction::Database() const {
    if (!database_) throw EDatabaseError("Database not connected");
    return *database_;
}

Firebird::ITransaction* TIBTransaction::Handle() const {
    if (!handle_) throw EDatabaseError("Transaction is not active");
    return handle_.get();
}

void TIBTransaction::StartTransaction() {
    if (Active()) throw EDatabaseError("Transaction is already active");
    Firebird::IAttachment* attachment = Database().Attachment();
    handle_.reset(FbCall([&](Firebird::ThrowStatusWrapper* st) {
        return attachment->startTransaction(st, 0, nullptr);
    }));
}

void TIBTransaction::Commit() {
    Firebird::ITransaction* handle = Handle();
    Database().CloseQueriesOf(this);
    FbCall([&](Firebird::ThrowStatusWrapper* st) { handle->commit(st); });
    handle_.Forget();
}

void TIBTransaction::Rollback() {
    Firebird::ITransaction* handle = Handle();
    Database().CloseQueriesOf(this);
    FbCall([&](Firebird::ThrowStatusWrapper* st) { handle->rollback(st); });
    handle_.Forget();
}

void TIBTransaction::RollbackQuietly() noexcept {
    if (!Active()) return;
    try {
        Rollback();
    } catch (...) {
        // The release below makes the library roll back what it still can.
        handle_.reset();
    }
}

void TIBTransaction::DatabaseGone() noexcept {
    handle_.reset();
    database_ = nullptr;
}
