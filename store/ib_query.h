#pragma once
// A statement with its result rows, on one connection and one transaction.
//
// It holds one statement text, the values of its `?` parameters, a current row and an at-end
// flag. Setting a text closes the query and drops the parameters. A statement stays prepared
// while its text is unchanged, so a read that runs again costs no new preparation.
//
// Parameters carry operator-typed values as Windows-1251 texts; the database converts each to
// the type its place demands, so a length that is not a number is refused with the database's
// own conversion message. Values never become part of the statement text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/fb_ptr.h"
#include "store/ib_field.h"
#include "store/ib_tracked.h"

namespace Firebird {
class IStatement;
class IResultSet;
class ITransaction;
}  // namespace Firebird

class TIBDatabase;
class TIBTransaction;

class TIBQuery : public TIBTracked {
  public:
    TIBQuery(TIBDatabase& database, TIBTransaction& transaction);
    ~TIBQuery();
    TIBQuery(const TIBQuery&) = delete;
    TIBQuery& operator=(const TIBQuery&) = delete;

    // Drops the current result, if any. The transaction is not touched.
    void Close();
    // Closes the query and replaces its statement (and clears the parameters).
    void SetSQL(std::string_view text);
    const std::string& SQL() const { return sql_; }
    // Values for the `?` markers, in order of appearance.
    void SetParams(std::vector<std::string> values);

    // Runs a select. Starts the transaction when it is not active; it stays active after the
    // query closes. Afterwards the query stands on the first row, or at end when there is none.
    void Open();
    bool Active() const { return static_cast<bool>(cursor_); }
    bool Eof() const { return eof_; }
    void Next();

    unsigned FieldCount() const { return static_cast<unsigned>(columns_.size()); }
    // Column `index` (from 0) of the current row; throws EDatabaseError when there is no
    // current row or no such column.
    TIBField Fields(unsigned index) const;

    // Runs a statement that returns no rows, in the active transaction (started when none is).
    void ExecSQL();

    // How the engine runs the statement, as isql's "set plan" shows it, e.g.
    // "PLAN SORT (J INDEX (JOURNAL_TIME))". Prepares it (in the active transaction, started when
    // none is) when need be.
    std::string Plan();

  private:
    Firebird::ITransaction* BeginStatement();
    void Prepare(Firebird::ITransaction* transaction);
    void Fetch();
    void DropHandles() noexcept;
    // What the connection tells it: the cursor and statement closed as the connection ends,
    // only released when it is lost; the connection or the transaction forgotten when it goes;
    // the cursor closed when its transaction commits or rolls back.
    void EndStatements() noexcept override { DropHandles(); }
    void ConnectionGone() noexcept override;
    void DatabaseGone() noexcept override;
    void TransactionEnds(const TIBTransaction& transaction) override;
    void TransactionGone(const TIBTransaction& transaction) noexcept override;
    TIBDatabase& Database() const;
    TIBTransaction& Transaction() const;

    TIBDatabase* database_;
    TIBTransaction* transaction_;
    std::string sql_;
    std::vector<std::string> params_;
    FbPtr<Firebird::IStatement> statement_;
    std::vector<TColumnLayout> columns_;
    FbPtr<Firebird::IResultSet> cursor_;
    std::vector<unsigned char> row_;
    bool eof_ = true;
};
