/*
 * Wraps one Firebird transaction handle on a tracked connection. StartTransaction opens it with
 * fixed read-committed, no-wait parameters. Commit and Rollback first tell the connection, so
 * queries on this transaction close their cursors, and then end it on the server. The destructor
 * and the connection's callbacks roll back or only release the handle.
 */
#include "store/ib_transaction.h"

#include <firebird/Interface.h>

#include <vector>

#include "store/fb_status.h"
#include "store/ib_database.h"

TIBTransaction::TIBTransaction(TIBDatabase& database) : database_(&database) {
    database.Track(*this);
}

TIBTransaction::~TIBTransaction() {
    RollbackQuietly();
    if (database_) database_->Untrack(*this);
}

TIBDatabase& TIBTransaction::Database() const {
    if (!database_) throw EDatabaseError("Database not connected");
    return *database_;
}

Firebird::ITransaction* TIBTransaction::Handle() const {
    if (!handle_) throw EDatabaseError("Transaction is not active");
    return handle_.get();
}

namespace {

// Read committed, record versions, no wait; writes allowed.
std::vector<unsigned char> TransactionParams() {
    return FbCall([&](Firebird::ThrowStatusWrapper* st) {
        FbPtr<Firebird::IXpbBuilder> tpb(FbMaster()->getUtilInterface()->getXpbBuilder(
            st, Firebird::IXpbBuilder::TPB, nullptr, 0));
        for (const unsigned char tag :
             {isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait})
            tpb->insertTag(st, tag);
        const unsigned char* bytes = tpb->getBuffer(st);
        return std::vector<unsigned char>(bytes, bytes + tpb->getBufferLength(st));
    });
}

}  // namespace

void TIBTransaction::StartTransaction() {
    if (Active()) throw EDatabaseError("Transaction is already active");
    // Built once, at the first start, and shared by every transaction in the process, since the
    // block does not depend on the database.
    static const std::vector<unsigned char> tpb = TransactionParams();
    TIBDatabase& database = Database();
    Firebird::IAttachment* attachment = database.Attachment();
    handle_.reset(database.Run([&](Firebird::ThrowStatusWrapper* st) {
        return attachment->startTransaction(st, static_cast<unsigned>(tpb.size()), tpb.data());
    }));
}

void TIBTransaction::Commit() {
    Firebird::ITransaction* handle = Handle();
    TIBDatabase& database = Database();
    // Queries close their cursors before the transaction ends, while the handle is still valid.
    database.TransactionEnds(*this);
    database.Run([&](Firebird::ThrowStatusWrapper* st) { handle->commit(st); });
    // On success the commit releases the interface itself, so the pointer is only forgotten; when
    // Run throws, this line is skipped and the transaction stays active.
    handle_.Forget();
}

void TIBTransaction::Rollback() {
    Firebird::ITransaction* handle = Handle();
    TIBDatabase& database = Database();
    database.TransactionEnds(*this);
    database.Run([&](Firebird::ThrowStatusWrapper* st) { handle->rollback(st); });
    handle_.Forget();
}

void TIBTransaction::RollbackQuietly() noexcept {
    if (!Active()) return;
    try {
        // Rollback also tells the connection first, so open cursors on this transaction close
        // before the rollback.
        Rollback();
    } catch (...) {
        // The release below makes the library roll back what it still can.
        handle_.reset();
    }
}

void TIBTransaction::ConnectionGone() noexcept {
    // Lost connection: the handle is released with no rollback call to the server.
    handle_.reset();
}

void TIBTransaction::DatabaseGone() noexcept {
    handle_.reset();
    database_ = nullptr;
}
