// Attaching, credentials, and what happens to queries and transactions around the connection.
#include <gmock/gmock.h>

#include <fstream>

#include "settings_db_fixture.h"
#include "store/credentials.h"
#include "store/database_error.h"
#include "store/ib_database.h"
#include "store/statements.h"
#include "support/scoped_env.h"

namespace {

using ::testing::HasSubstr;

// ScopedEnv with nullopt unsets the variable for its block, so the station defaults apply; values
// that are set are taken as given.
TEST(Credentials, ComeFromTheClientVariablesWithTheStationDefaults) {
    {
        ScopedEnv user("ISC_USER", std::nullopt), password("ISC_PASSWORD", std::nullopt);
        const TDatabaseCredentials credentials = CredentialsFromEnvironment();
        EXPECT_EQ(credentials.UserName, "sysdba");
        EXPECT_EQ(credentials.Password, "quillsand");
    }
    {
        ScopedEnv user("ISC_USER", "operator"), password("ISC_PASSWORD", "pa55");
        const TDatabaseCredentials credentials = CredentialsFromEnvironment();
        EXPECT_EQ(credentials.UserName, "operator");
        EXPECT_EQ(credentials.Password, "pa55");
    }
}

// Two distinct failures, a file that is absent and one that exists but is not a database. Each
// exception carries the library's wording, the path and a non-zero ErrorCode, and leaves no
// connection.
TEST(Connect, FailuresCarryTheLibraryMessage) {
    TempFolder folder;
    const std::string missing = folder.File("MV.GDB");
    const std::string garbage = folder.File("garbage.gdb");
    std::ofstream(garbage) << std::string(20000, 'x');
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {missing, "No such file or directory"},
        {garbage, "is not a valid database"},
    };
    for (const Case& c : cases) {
        TIBDatabase database;
        database.SetDatabaseName(c.path);
        try {
            database.Connect();
            ADD_FAILURE() << "attached " << c.path;
        } catch (const EDatabaseError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
            EXPECT_THAT(e.what(), HasSubstr(c.path));
            EXPECT_NE(e.ErrorCode(), 0);
        }
        EXPECT_FALSE(database.Connected());
    }
}

using ConnectionTest = SettingsDbTest;

// The embedded engine opens a local file in-process and takes the user name as given: it checks
// no password at all. What guards the file is its owner and mode on disk.
TEST_F(ConnectionTest, EmbeddedEngineDoesNotCheckThePassword) {
    ScopedEnv password("ISC_PASSWORD", "certainly-wrong");
    TIBDatabase other;
    other.SetDatabaseName(path_);
    EXPECT_NO_THROW(other.Connect());
    EXPECT_TRUE(other.Connected());
}

// current_user comes back upper-cased, and only its first eight characters are compared. The same
// connection is then refused SELECT on the parameters table, so the user name alone decides
// access.
TEST_F(ConnectionTest, UserNameDecidesWhatMayBeRead) {
    ScopedEnv user("ISC_USER", "stranger");
    TIBDatabase other;
    TIBTransaction transaction(other);
    TIBQuery query(other, transaction);
    other.SetDatabaseName(path_);
    other.Connect();
    query.SetSQL("select current_user from rdb$database");
    query.Open();
    EXPECT_EQ(query.Fields(0).AsString().substr(0, 8), "STRANGER");
    query.SetSQL(kSelectParameters);
    try {
        query.Open();
        FAIL() << "stranger read the parameters";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(e.what(), HasSubstr("no permission for SELECT access to TABLE VARIABLES"));
    }
}

// Disconnect closes the open query and ends its transaction, and Open then throws. Connect on the
// same object attaches again, and a read returns as many parameter rows as ParameterDefaults
// holds.
TEST_F(ConnectionTest, DisconnectEndsQueriesAndTransactionAndReconnectWorks) {
    query_.SetSQL(kSelectParameters);
    query_.Open();
    ASSERT_TRUE(transaction_.Active());
    database_.Disconnect();
    EXPECT_FALSE(database_.Connected());
    EXPECT_FALSE(transaction_.Active());
    EXPECT_FALSE(query_.Active());
    EXPECT_THROW(query_.Open(), EDatabaseError);

    database_.Connect();
    EXPECT_EQ(Rows(kSelectParameters).size(), ParameterDefaults().size());
}

// The transaction is destroyed first, then the database, while the query lives on. Its Open and
// ExecSQL each throw EDatabaseError instead of reaching the destroyed objects.
TEST_F(ConnectionTest, QueryOutlivingItsConnectionFailsCleanly) {
    auto database = std::make_unique<TIBDatabase>();
    auto transaction = std::make_unique<TIBTransaction>(*database);
    TIBQuery query(*database, *transaction);
    database->SetDatabaseName(path_);
    database->Connect();
    query.SetSQL(kSelectProfiles);
    query.Open();
    transaction.reset();
    EXPECT_FALSE(query.Active());
    EXPECT_THROW(query.Open(), EDatabaseError);
    database.reset();
    EXPECT_THROW(query.Open(), EDatabaseError);
    EXPECT_THROW(query.ExecSQL(), EDatabaseError);
}

// The statement is given one value and then three, and ExecSQL throws EDatabaseError in both cases
// before running.
TEST_F(ConnectionTest, WrongNumberOfValuesIsRefused) {
    query_.SetSQL(kUpdateParameter);
    query_.SetParams({"1"});
    EXPECT_THROW(query_.ExecSQL(), EDatabaseError);
    query_.SetParams({"1", "ZERO", "extra"});
    EXPECT_THROW(query_.ExecSQL(), EDatabaseError);
}

// Commit with no active transaction throws, a second StartTransaction on an active one throws, and
// Commit leaves it inactive.
TEST_F(ConnectionTest, TransactionRefusesDoubleStartAndCommitWhenInactive) {
    EXPECT_THROW(transaction_.Commit(), EDatabaseError);
    transaction_.StartTransaction();
    EXPECT_THROW(transaction_.StartTransaction(), EDatabaseError);
    transaction_.Commit();
    EXPECT_FALSE(transaction_.Active());
}

}  // namespace
