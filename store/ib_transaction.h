#pragma once
// The one transaction that every statement runs in.
//
// It has no parameters of its own, so the server's default kind applies. Reads start it when it
// is not active (see TIBQuery::Open) and leave it active; a change commits it. Destroying it
// while active rolls it back: the change steps commit right after each statement, so only
// reads can be pending then.

#include "store/fb_ptr.h"

namespace Firebird {
class ITransaction;
}

class TIBDatabase;

class TIBTransaction {
  public:
    explicit TIBTransaction(TIBDatabase& database);
    ~TIBTransaction();
    TIBTransaction(const TIBTransaction&) = delete;
    TIBTransaction& operator=(const TIBTransaction&) = delete;

    bool Active() const { return static_cast<bool>(handle_); }
    // Throws EDatabaseError when already active or when the database refuses.
    void StartTransaction();
    // Closes the open cursors of the queries on this transaction and commits, which ends it.
    // When the commit fails the transaction stays active.
    void Commit();
    void Rollback();

  private:
    friend class TIBDatabase;
    friend class TIBQuery;

    Firebird::ITransaction* Handle() const;  // throws EDatabaseError when not active
    TIBDatabase& Database() const;           // throws EDatabaseError when it is gone
    void RollbackQuietly() noexcept;
    void DatabaseGone() noexcept;

    TIBDatabase* database_;
    FbPtr<Firebird::ITransaction> handle_;
};
