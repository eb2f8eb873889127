/*
 * Runs one change statement to its commit, and looks up table names in the system catalogue.
 */
#include "store/table_access.h"

#include "store/connection_errors.h"

void ChangeData(TIBTransaction& transaction, TIBQuery& query, std::string_view sql,
                std::vector<std::string> params) {
    if (!transaction.Active()) transaction.StartTransaction();
    query.SetSQL(sql);
    query.SetParams(std::move(params));
    try {
        query.ExecSQL();
    } catch (const EDatabaseError& e) {
        // A row held by another connection is rethrown as RowConflict; every other database error
        // passes up as it was, before the commit.
        if (IsRowConflict(e.ErrorCode())) throw RowConflict(e);
        throw;
    }
    transaction.Commit();
}

bool TableExists(TIBQuery& query, std::string_view name) {
    bool exists = false;
    // Views of that name do not count as tables.
    ReadTable(query,
              "select count(*) from rdb$relations r where r.rdb$relation_name = ?"
              " and r.rdb$view_blr is null",
              {std::string(name)}, [&](TIBQuery& q) { exists = q.Fields(0).AsInteger() > 0; });
    return exists;
}
