// The eight statements against a real database made by mvdb's code.
#include "store/statements.h"

#include <gmock/gmock.h>

#include <map>

#include "settings_db_fixture.h"
#include "store/database_error.h"
#include "text/cp1251.h"

namespace {

using ::testing::HasSubstr;

class StatementsTest : public SettingsDbTest {
  protected:
    // Key to value, from the first two columns of every parameter row.
    std::map<std::string, std::string> Parameters() {
        std::map<std::string, std::string> values;
        for (const auto& row : Rows(kSelectParameters)) values[row[0]] = row[1];
        return values;
    }

    // Profile id → name and length, read through statement 3 the way the profile grid does.
    std::map<std::string, std::pair<std::string, long double>> Profiles() {
        std::map<std::string, std::pair<std::string, long double>> profiles;
        ReadTable(query_, kSelectProfileRows, [&](TIBQuery& q) {
            // Field 0 is the id as text, and field 2 is the length read as long double.
            profiles[q.Fields(0).AsString()] = {q.Fields(1).AsString(), q.Fields(2).AsFloat()};
        });
        return profiles;
    }

    // The database assigns the id, so the new id is the one missing from the snapshot taken before
    // the insert. If none is new, the test fails and an empty id is returned.
    std::string InsertProfile(const std::string& name, const std::string& length) {
        const auto before = Profiles();
        ChangeData(transaction_, query_, kInsertProfile, {name, length});
        for (const auto& [id, profile] : Profiles())
            if (!before.count(id)) return id;
        ADD_FAILURE() << "no new profile";
        return {};
    }
};

// Every default key is present. PWD holds the password given at creation, "secret", instead of its
// default value.
TEST_F(StatementsTest, ParameterReadsGiveEveryKeyWithItsValue) {
    const auto values = Parameters();
    ASSERT_EQ(values.size(), ParameterDefaults().size());
    for (const auto& parameter : ParameterDefaults()) {
        const std::string key(parameter.Key);
        if (key == "PWD")
            EXPECT_EQ(values.at(key), "secret");
        else
            EXPECT_EQ(values.at(key), parameter.Value) << key;
    }
    EXPECT_EQ(values.at("QTY_IMPULS"), "4000");
    EXPECT_EQ(values.at("MIN_L"), "5");
    EXPECT_EQ(values.at("MAX_L"), "3000");
    EXPECT_EQ(values.at("ZERO"), "0");
}

// Each grid row has four columns and ids strictly increase. Keys and Windows-1251 descriptions
// follow the order of ParameterDefaults.
TEST_F(StatementsTest, GridReadGivesAllColumnsInIdOrder) {
    const auto rows = Rows(kSelectParameterRows);
    ASSERT_EQ(rows.size(), ParameterDefaults().size());
    // Starting at -1 lets the first id be any value of zero or above.
    int previousId = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 4u);
        const int id = std::stoi(rows[i][0]);
        EXPECT_GT(id, previousId);
        previousId = id;
        EXPECT_EQ(rows[i][1], ParameterDefaults()[i].Key);
        EXPECT_EQ(rows[i][2], Utf8ToCp1251(ParameterDefaults()[i].Description));
    }
}

// kSelectProfiles gives name and length as fields 0 and 1, while the grid read puts the id first.
// Each sample must appear with its exact displacement, and every grid id must be positive.
TEST_F(StatementsTest, ProfileReadsGiveIdNameAndLength) {
    std::vector<std::pair<std::string, long double>> list;
    ReadTable(query_, kSelectProfiles, [&](TIBQuery& q) {
        list.emplace_back(q.Fields(0).AsString(), q.Fields(1).AsFloat());
    });
    const auto grid = Profiles();
    ASSERT_EQ(list.size(), SampleProfiles().size());
    ASSERT_EQ(grid.size(), SampleProfiles().size());
    for (const auto& sample : SampleProfiles()) {
        const std::string name = Utf8ToCp1251(sample.Name);
        EXPECT_NE(std::find(list.begin(), list.end(),
                            std::pair<std::string, long double>(name, sample.Displacement)),
                  list.end())
            << sample.Name;
    }
    for (const auto& [id, profile] : grid) EXPECT_GT(std::stoi(id), 0);
}

TEST_F(StatementsTest, ParameterUpdateChangesOnlyThatKey) {
    auto expected = Parameters();
    // Values are stored as the given text, "12.5" and "COM3.1". The whole map is compared, so a
    // change to any other key fails.
    ChangeData(transaction_, query_, kUpdateParameter, {"12.5", "ZERO"});
    ChangeData(transaction_, query_, kUpdateParameter, {"COM3.1", "COMPORT"});
    expected["ZERO"] = "12.5";
    expected["COMPORT"] = "COM3.1";
    EXPECT_EQ(Parameters(), expected);
}

TEST_F(StatementsTest, ProfileInsertUpdateDeleteByDatabaseAssignedId) {
    // The length is passed as the text "7.5" and reads back as 7.5L.
    const std::string id = InsertProfile(Utf8ToCp1251("Импост новый"), "7.5");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(Profiles().at(id), std::make_pair(Utf8ToCp1251("Импост новый"), 7.5L));

    // Every profile except the one under test; comparing it before and after shows the update and
    // the delete reach only that id.
    const auto others = [&] {
        auto all = Profiles();
        all.erase(id);
        return all;
    };
    const auto untouched = others();
    ChangeData(transaction_, query_, kUpdateProfile, {"Renamed", "58", id});
    EXPECT_EQ(Profiles().at(id), std::make_pair(std::string("Renamed"), 58.0L));
    EXPECT_EQ(others(), untouched);

    ChangeData(transaction_, query_, kDeleteProfile, {id});
    EXPECT_EQ(Profiles().count(id), 0u);
    EXPECT_EQ(others(), untouched);
}

// Quotes, separators, an SQL-like fragment, Windows-1251 text and padding must come back byte for
// byte. The update then appends a quote, and the parameter update stores the same text.
TEST_F(StatementsTest, NamesTravelExactly) {
    const std::string names[] = {
        "O'Brien 58",
        "a;b",
        "x'); delete from goods g; --",
        "''",
        Utf8ToCp1251("Импост «Люкс» 58 мм; ёЁ"),
        "  padded  ",
    };
    for (const std::string& name : names) {
        const std::string id = InsertProfile(name, "12.25");
        EXPECT_EQ(Profiles().at(id).first, name);
        ChangeData(transaction_, query_, kUpdateProfile, {name + "'", "1", id});
        EXPECT_EQ(Profiles().at(id).first, name + "'");
        ChangeData(transaction_, query_, kUpdateParameter, {name, "COMPORT"});
        EXPECT_EQ(Parameters().at("COMPORT"), name);
    }
    // Each name adds exactly one profile to the samples.
    EXPECT_EQ(Profiles().size(), SampleProfiles().size() + std::size(names));
}

// A length that is not a number (or still has its comma) is refused by the database with its
// own message; nothing is committed, the transaction stays active, and the next change
// commits it.
TEST_F(StatementsTest, RefusedLengthChangesNothingAndLeavesTransactionActive) {
    struct Case {
        std::string_view sql;
        std::vector<std::string> params;
    };
    const std::string someId = Profiles().begin()->first;
    // Each case passes text where the database wants a number: a bad length, a decimal comma, an
    // id "x", or "1 or 1=1". All of them are refused, so the delete removes nothing.
    const Case cases[] = {
        {kInsertProfile, {"New", "abc"}},
        {kInsertProfile, {"New", "7,5"}},
        {kUpdateProfile, {"New", "seven", someId}},
        {kUpdateProfile, {"New", "7", "x"}},
        {kDeleteProfile, {"1 or 1=1"}},
    };
    for (const Case& c : cases) {
        const auto before = Profiles();
        try {
            ChangeData(transaction_, query_, c.sql, c.params);
            // params[1 % size] shows the second parameter, or the only one for the delete.
            ADD_FAILURE() << "accepted: " << c.params[1 % c.params.size()];
        } catch (const EDatabaseError& e) {
            EXPECT_THAT(e.what(), HasSubstr("conversion error from string"));
        }
        EXPECT_TRUE(transaction_.Active());

        // A second connection counts committed rows, showing nothing was committed. Profiles() on
        // the first connection shows nothing changed uncommitted either.
        TIBDatabase other;
        TIBTransaction otherTransaction(other);
        TIBQuery otherQuery(other, otherTransaction);
        other.SetDatabaseName(path_);
        other.Connect();
        int count = 0;
        ReadTable(otherQuery, kSelectProfileRows, [&](TIBQuery&) { ++count; });
        EXPECT_EQ(count, static_cast<int>(before.size()));
        EXPECT_EQ(Profiles(), before);
    }
    // The next accepted change commits and ends the transaction left open by the refusals.
    ChangeData(transaction_, query_, kUpdateParameter, {"2000", "MAX_L"});
    EXPECT_FALSE(transaction_.Active());
    EXPECT_EQ(Parameters().at("MAX_L"), "2000");
}

TEST_F(StatementsTest, RefusedMessageQuotesTheTypedText) {
    try {
        // The message must quote the refused text as given, in its Windows-1251 bytes.
        ChangeData(transaction_, query_, kInsertProfile, {"New", Utf8ToCp1251("семь")});
        FAIL() << "accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(e.what(),
                    HasSubstr("conversion error from string \"" + Utf8ToCp1251("семь") + "\""));
    }
}

// A read starts the transaction and leaves it open but closes the query. A change commits and ends
// it, and the next read starts a new one.
TEST_F(StatementsTest, TransactionStartsOnReadEndsOnChangeRestartsOnNextRead) {
    EXPECT_FALSE(transaction_.Active());
    Rows(kSelectParameters);
    EXPECT_TRUE(transaction_.Active());
    EXPECT_FALSE(query_.Active());
    Rows(kSelectProfiles);
    EXPECT_TRUE(transaction_.Active());
    ChangeData(transaction_, query_, kUpdateParameter, {"1", "DIRECTION"});
    EXPECT_FALSE(transaction_.Active());
    Rows(kSelectParameters);
    EXPECT_TRUE(transaction_.Active());
}

TEST_F(StatementsTest, CommittedChangeIsSeenByAnotherConnection) {
    Rows(kSelectParameters);
    // The comma in the value is stored as is. The other connection sees it only because ChangeData
    // committed.
    ChangeData(transaction_, query_, kUpdateParameter, {"abc,d", "PWD"});

    TIBDatabase other;
    TIBTransaction otherTransaction(other);
    TIBQuery otherQuery(other, otherTransaction);
    other.SetDatabaseName(path_);
    other.Connect();
    std::string password;
    ReadTable(otherQuery, kSelectParameters, [&](TIBQuery& q) {
        if (q.Fields(0).AsString() == "PWD") password = q.Fields(1).AsString();
    });
    EXPECT_EQ(password, "abc,d");
}

TEST_F(StatementsTest, EmptyProfileTableReadsNoRows) {
    // Deleting every profile by id leaves both profile selects with no rows.
    for (const auto& [id, profile] : Profiles())
        ChangeData(transaction_, query_, kDeleteProfile, {id});
    EXPECT_TRUE(Rows(kSelectProfiles).empty());
    EXPECT_TRUE(Rows(kSelectProfileRows).empty());

    // Opened directly on an empty table, the query is at Eof at once, and reading a field then
    // throws EDatabaseError instead of giving a value.
    query_.SetSQL(kSelectProfiles);
    query_.Open();
    EXPECT_TRUE(query_.Eof());
    EXPECT_THROW(query_.Fields(0), EDatabaseError);
}

}  // namespace
