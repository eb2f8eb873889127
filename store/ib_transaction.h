#pragma once
// The one transaction that every statement runs in.
//
// Reads start it when it is not active (see TIBQuery::Open) and leave it active; a change
// commits it. Destroying it while active rolls it back: the change steps commit right after each
// statement, so only reads can be pending then.
//
// Several stations may share one database on a server, so it is read committed and does not
// wait. The server's default kind (a snapshot that waits) would show a station the rows as they
// were when its transaction began, so profiles and values that another station commits would
// stay hidden until this station's next change; and a change to a row that another connection
// is changing would block the main thread, and with it the window, until that one ends. Read
// committed, every read sees what others have committed; without waiting, such a change is
// refused at once with a lock conflict, and nothing of it is written.

#include "store/fb_ptr.h"
#include "store/ib_tracked.h"

namespace Firebird {
class ITransaction;
}

class TIBDatabase;

class TIBTransaction : public TIBTracked {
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
    // Rolls back when active, and never throws: a rollback that fails releases the handle,
    // which makes the library roll back what it still can.
    void RollbackQuietly() noexcept;

    // The library's handle, for the queries on this transaction; throws EDatabaseError when
    // not active.
    Firebird::ITransaction* Handle() const;

  private:
    TIBDatabase& Database() const;  // throws EDatabaseError when it is gone
    // What the connection tells it: rolled back as the connection ends, the handle released
    // without calling the server when it is lost, the connection forgotten when it goes.
    void EndStatements() noexcept override { RollbackQuietly(); }
    void ConnectionGone() noexcept override;
    void DatabaseGone() noexcept override;

    TIBDatabase* database_;
    FbPtr<Firebird::ITransaction> handle_;
};
