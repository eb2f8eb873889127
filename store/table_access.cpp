#include "store/table_access.h"

void ChangeData(TIBTransaction& transaction, TIBQuery& query, std::string_view sql,
                std::vector<std::string> params) {
    if (!transaction.Active()) transaction.StartTransaction();
    query.SetSQL(sql);
    query.SetParams(std::move(params));
    query.ExecSQL();
    transaction.Commit();
}
