#pragma once
// The connection to the settings database.
//
// One object per database file. It attaches with the user name and password of
// credentials.h, character set WIN1251 and SQL dialect 3, and no login dialog. Transactions and
// queries made on it register themselves, so that disconnecting (or destroying the connection)
// first closes their cursors and rolls back what is still active, instead of leaving handles
// that point into a detached database.

#include <string>
#include <vector>

#include "store/fb_ptr.h"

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

    // Path of the database file (a plain path opens it in-process through the embedded engine).
    void SetDatabaseName(std::string path);
    const std::string& DatabaseName() const { return databaseName_; }

    // Attaches; does nothing when connected already. Throws EDatabaseError with the library's
    // message (file missing, credentials refused, ...).
    void Connect();
    // Ends every registered transaction (rolled back) and query, then detaches. Does nothing
    // when not connected.
    void Disconnect();
    bool Connected() const { return static_cast<bool>(attachment_); }

    // Makes a new database file at the path (default character set WIN1251, dialect 3) and
    // stays connected to it. The engine refuses an existing file and leaves it untouched.
    void CreateDatabase();

  private:
    friend class TIBTransaction;
    friend class TIBQuery;

    Firebird::IAttachment* Attachment() const;  // throws EDatabaseError when not connected
    void Add(TIBTransaction* transaction);
    void Remove(TIBTransaction* transaction);
    void Add(TIBQuery* query);
    void Remove(TIBQuery* query);
    void CloseQueriesOf(const TIBTransaction* transaction);

    std::string databaseName_;
    FbPtr<Firebird::IAttachment> attachment_;
    std::vector<TIBTransaction*> transactions_;
    std::vector<TIBQuery*> queries_;
};
