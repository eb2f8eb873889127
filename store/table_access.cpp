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
        if (IsRowConflict(e.ErrorCode())) throw RowConflict(e);
        throw;
    }
    transaction.Commit();
}
