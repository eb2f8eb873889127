#pragma once
// A connection to a settings database with its transaction and query, made at once: what tests
// and benchmarks need around the code they try, to put rows in and read them back.

#include <string>

#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"

struct TestConnection {
    explicit TestConnection(const std::string& location) {
        database.SetDatabaseName(location);
        database.Connect();
    }
    TIBDatabase database;
    TIBTransaction transaction{database};
    TIBQuery query{database, transaction};
};
