#pragma once
// A connection to a settings database with its transaction and query, made at once: what the
// benchmark's own steps need around the code it measures.

#include <string>

#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"

struct TBenchConnection {
    explicit TBenchConnection(const std::string& location) {
        database.SetDatabaseName(location);
        database.Connect();
    }
    TIBDatabase database;
    TIBTransaction transaction{database};
    TIBQuery query{database, transaction};
};
