#pragma once
// A settings database made by mvdb's code in a temporary folder, with the station's three
// objects on it: connection, transaction and query.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/settings_schema.h"
#include "store/table_access.h"
#include "support/temp_folder.h"

class SettingsDbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = folder_.File("MV.GDB");
        TNewDatabaseOptions options;
        options.Password = "secret";
        CreateSettingsDatabase(path_, options);
        database_.SetDatabaseName(path_);
        database_.Connect();
    }

    // Rows of a select as texts, read with the read loop.
    std::vector<std::vector<std::string>> Rows(std::string_view sql) {
        std::vector<std::vector<std::string>> rows;
        ReadTable(query_, sql, [&](TIBQuery& q) {
            std::vector<std::string> row;
            for (unsigned i = 0; i < q.FieldCount(); ++i) row.push_back(q.Fields(i).AsString());
            rows.push_back(std::move(row));
        });
        return rows;
    }

    TempFolder folder_;
    std::string path_;
    TIBDatabase database_;
    TIBTransaction transaction_{database_};
    TIBQuery query_{database_, transaction_};
};
