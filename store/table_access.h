#pragma once
// The two ways the station touches a table: the read loop and the change steps.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/ib_query.h"
#include "store/ib_transaction.h"

// The read loop of every select: close the query, set its text (and the values of its `?`
// markers), open it (which starts the transaction when none is active), call `onRow(query)` for
// each row until the rows end, close it. When `onRow` throws, the loop stops at that row and the
// query is closed; the transaction stays active either way.
template <class OnRow>
void ReadTable(TIBQuery& query, std::string_view sql, std::vector<std::string> params,
               OnRow&& onRow) {
    struct Closer {
        TIBQuery& query;
        ~Closer() { query.Close(); }
    } closer{query};
    query.SetSQL(sql);  // closes what the query had open
    query.SetParams(std::move(params));
    query.Open();
    while (!query.Eof()) {
        onRow(query);
        query.Next();
    }
}

template <class OnRow>
void ReadTable(TIBQuery& query, std::string_view sql, OnRow&& onRow) {
    ReadTable(query, sql, {}, std::forward<OnRow>(onRow));
}

// The change steps of every update, insert and delete: start the transaction when it is not
// active, set the statement and its parameters, execute, commit. The caller's reload follows.
// A statement the database refuses throws before the commit: nothing is committed, nothing is
// changed, and the transaction stays active for the next change to commit. A row that another
// connection is changing at this moment is refused at once, with a message that says so.
void ChangeData(TIBTransaction& transaction, TIBQuery& query, std::string_view sql,
                std::vector<std::string> params);

// Whether the database has a table (not a view) of that name, as the database keeps it: in
// capitals ("JOURNAL").
bool TableExists(TIBQuery& query, std::string_view name);
