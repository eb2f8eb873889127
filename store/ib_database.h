#pragma once
// The connection to the settings database.
//
// One object per database location (database_location.h: a local file or a file on a server).
// It attaches with the user name and password of credentials.h, character set WIN1251 and SQL
// dialect 3, and no login dialog. Transactions and queries made on it register themselves, so
// that disconnecting (or destroying the connection) first closes their cursors and rolls back
// what is still active, instead of leaving handles that point into a detached database.
//
// A connection that is lost under a statement (the server stopped, the database shut down)
// fails that statement with one error naming the location, drops every handle on it, and
// attaches again at the next statement; what the failed statement did is not committed.

#include <string>
#include <utility>
#include <vector>

#include "store/connection_params.h"
#include "store/fb_ptr.h"
#include "store/fb_status.h"
#include "store/ib_tracked.h"

namespace Firebird {
class IAttachment;
}

class TIBTransaction;
class TIBQuery;

class TIBDatabase {
  public:
    TIBDatabase();
    ~TIBDatabase();
    TIBDatabase(const TIBDatabase&) = delete;
    TIBDatabase& operator=(const TIBDatabase&) = delete;

    // The location: a plain path opens the file in-process through the embedded engine,
    // "host:/path" and the other server forms go through that server.
    void SetDatabaseName(std::string path);
    const std::string& DatabaseName() const { return databaseName_; }

    // Attaches; does nothing when connected already. Throws EDatabaseError naming the location
    // and the kind of failure, with the library's message (file missing, credentials refused,
    // server not answering, ...).
    void Connect();
    // Ends every registered transaction (rolled back) and query, then detaches. Does nothing
    // when not connected.
    void Disconnect();
    bool Connected() const { return static_cast<bool>(attachment_); }

    // Makes a new database file at the location (default character set WIN1251, dialect 3) and
    // stays connected to it. The engine refuses an existing file and leaves it untouched.
    void CreateDatabase();
    // Removes the connected database's file, wherever it lies, and disconnects.
    void DropDatabase();

    // For the transactions and queries on this connection.
    //
    // Each is tracked from its making to its end. Queries hear of a change before
    // transactions, so a cursor is closed before its transaction ends.
    void Track(TIBTransaction& transaction);
    void Track(TIBQuery& query);
    void Untrack(TIBTransaction& transaction);
    void Untrack(TIBQuery& query);
    // A transaction commits or rolls back: the queries on it close their cursors.
    void TransactionEnds(const TIBTransaction& transaction);
    // Attaches again first when the connection was lost; throws EDatabaseError when not
    // connected.
    Firebird::IAttachment* Attachment();
    // Runs a library call on this connection (see FbCall); a lost connection is noted and
    // reported as such.
    template <class Call>
    decltype(auto) Run(Call&& call);

  private:
    EDatabaseError Examined(const EDatabaseError& error);
    void Attach(TConnectPurpose purpose);
    void EndStatements() noexcept;  // queries closed, transactions rolled back
    // Visits the queries, then the transactions.
    template <class Visit>
    void ForEachTracked(Visit visit);

    std::string databaseName_;
    FbPtr<Firebird::IAttachment> attachment_;
    std::vector<TIBTracked*> queries_;
    std::vector<TIBTracked*> transactions_;
    bool lost_ = false;
};

template <class Call>
decltype(auto) TIBDatabase::Run(Call&& call) {
    try {
        return FbCall(std::forward<Call>(call));
    } catch (const EDatabaseError& e) {
        throw Examined(e);
    }
}
