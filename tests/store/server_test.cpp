// The store against a Firebird server of the test's own on loopback: what each kind of failed
// connection says, a server that goes away under a connection and comes back, and two
// connections on the same rows.
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "store/database_error.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/journal.h"
#include "store/journal_writer.h"
#include "store/settings_schema.h"
#include "store/statements.h"
#include "store/table_access.h"
#include "support/firebird_server.h"
#include "support/scoped_env.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A loopback port whose connections are never taken: the listener's queue is full, so the
// kernel drops every further attempt unanswered, as a host that is switched off would.
class SilentPort {
  public:
    // Binds to port 0 so the kernel picks a free loopback port, which getsockname then reads back.
    // listen with backlog 0 and the two nonblocking connects, which are never accepted, fill the
    // queue described above.
    SilentPort() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        listen(listener_, 0);
        port_ = ntohs(address.sin_port);
        for (int i = 0; i < 2; ++i) {
            const int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(filler);
        }
    }
    // Closing the fillers and then the listener gives the port back after the test.
    ~SilentPort() {
        for (int fd : fillers_) close(fd);
        close(listener_);
    }
    int Port() const { return port_; }

  private:
    int listener_;
    int port_;
    std::vector<int> fillers_;
};

class ServerTest : public ::testing::Test {
  protected:
    // One server is shared by every test in the suite. A test that kills it leaves it stopped
    // until the next SetUp starts it again.
    static void SetUpTestSuite() {
        server_ = new FirebirdServer;
        server_->UseAsClient();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // Restarts the server if an earlier test left it killed. The database is named after the test,
    // so no two tests share rows, and it is created with password "secret".
    void SetUp() override {
        if (!server_->Running()) server_->Start();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        location_ = server_->Location(name + ".gdb");
        TNewDatabaseOptions options;
        options.Password = "secret";
        CreateSettingsDatabase(location_, options);
    }

    // A station's three database objects on the test's database.
    struct Connection {
        // The members are declared in this order so the transaction and query are built after the
        // database they are given.
        explicit Connection(const std::string& location) { database.SetDatabaseName(location); }
        TIBDatabase database;
        TIBTransaction transaction{database};
        TIBQuery query{database, transaction};

        // Collects one field of every row as text, through ReadTable.
        std::vector<std::string> Column(std::string_view sql, unsigned column = 0) {
            std::vector<std::string> values;
            ReadTable(query, sql,
                      [&](TIBQuery& q) { values.push_back(q.Fields(column).AsString()); });
            return values;
        }
        // Scans every parameter row for the key and returns an empty string when the key is
        // absent.
        std::string Parameter(const std::string& key) {
            std::string value;
            ReadTable(query, kSelectParameters, [&](TIBQuery& q) {
                if (q.Fields(0).AsString() == key) value = q.Fields(1).AsString();
            });
            return value;
        }
    };

    static FirebirdServer* server_;
    std::string location_;
};

FirebirdServer* ServerTest::server_ = nullptr;

// Connect must throw EDatabaseError and leave the database unconnected. The message is returned
// for the caller's checks, and a connection that succeeds is a test failure that returns an empty
// string.
std::string ConnectError(const std::string& location) {
    TIBDatabase database;
    database.SetDatabaseName(location);
    try {
        database.Connect();
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(database.Connected());
        return e.what();
    }
    ADD_FAILURE() << "connected to " << location;
    return {};
}

TEST_F(ServerTest, EachFailedConnectionSaysWhereAndWhatButNeverThePassword) {
    SilentPort silent;
    // Built from the real password, so it is certain to differ from it.
    const std::string wrongPassword = "not-" + server_->Password();
    const std::string missing = server_->Location("missing.gdb");
    // Port 1 on loopback has no listener, so the attempt is refused at once; the location takes
    // the form host/port:file.
    const std::string refused = "127.0.0.1/1:" + server_->File("MV.GDB");
    // The silent port never answers, so this attempt runs into the 5 s limit the message names.
    const std::string unanswered =
        "127.0.0.1/" + std::to_string(silent.Port()) + ":" + server_->File("MV.GDB");
    struct Case {
        std::string location;
        std::optional<std::string> password;
        const char* says;
    };
    const Case cases[] = {
        {location_, wrongPassword, "refused the user name or password"},
        {location_, std::nullopt, "refused the user name or password"},  // the stations' default
        {missing, server_->Password(), "database file is missing or cannot be opened"},
        {refused, server_->Password(), "nothing accepts connections at host \"127.0.0.1\" port 1"},
        {unanswered, server_->Password(), "does not answer within 5 s"},
    };
    for (const Case& c : cases) {
        // ISC_PASSWORD is set for one case only, so no case passes its password on to the next.
        ScopedEnv password("ISC_PASSWORD", c.password);
        const std::string error = ConnectError(c.location);
        // Each message must name the location and the cause, and must contain neither the real
        // password nor the wrong one tried.
        EXPECT_THAT(error, HasSubstr("settings database \"" + c.location + "\"")) << error;
        EXPECT_THAT(error, HasSubstr(c.says)) << error;
        EXPECT_THAT(error, Not(HasSubstr(server_->Password()))) << error;
        EXPECT_THAT(error, Not(HasSubstr(wrongPassword))) << error;
        EXPECT_THAT(error, Not(HasSubstr("quillsand"))) << error;
    }
}

TEST_F(ServerTest, LostServerFailsTheNextStatementOnceAndTheOneAfterItsReturnWorks) {
    Connection station(location_);
    station.database.Connect();
    ASSERT_EQ(station.Column(kSelectProfiles).size(), SampleProfiles().size());

    // The server is killed under an open connection. The next read throws once saying the
    // connection was lost, and leaves the transaction inactive.
    server_->Kill();
    try {
        station.Column(kSelectProfiles);
        FAIL() << "read through a stopped server";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(e.what(), HasSubstr("connection to the settings database \"" + location_ +
                                        "\" was lost"));
    }
    EXPECT_FALSE(station.transaction.Active());
    // Still down: the next action tries again, and says that nothing answers.
    try {
        // While the server is still down, the next change tries to connect again and fails with
        // the connect-time message instead.
        ChangeData(station.transaction, station.query, kUpdateParameter, {"42", "MAX_L"});
        FAIL() << "changed through a stopped server";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(e.what(), HasSubstr("nothing accepts connections"));
    }

    // Once the server is back, the same objects reconnect on the next change without another
    // Connect call, and the change commits.
    server_->Start();
    ChangeData(station.transaction, station.query, kUpdateParameter, {"4321", "MAX_L"});
    EXPECT_EQ(station.Parameter("MAX_L"), "4321");
    EXPECT_TRUE(station.database.Connected());
}

// A journal writer while its server is away: it keeps rows up to its limit, counts the rest,
// and once the server is back writes them in order with the count after them.
TEST_F(ServerTest, AJournalWriterKeepsRowsWhileTheServerIsAwayAndCountsWhatFindsNoRoom) {
    // Killed before the writer is made, so none of the rows added below can be written yet.
    server_->Kill();
    {
        TJournalWriter writer(location_, nullptr);
        TJournalRow row;
        row.Station = "ST-1";
        row.Kind = TJournalKind::kHoming;
        // kMaxHeld + 5 rows are added. The writer keeps the first kMaxHeld and only counts the
        // five that find no room.
        for (std::size_t i = 0; i < TJournalWriter::kMaxHeld + 5; ++i) {
            row.Detail = std::to_string(i);
            writer.Add(row);
        }
        EXPECT_EQ(writer.Held(), TJournalWriter::kMaxHeld);
        // A short wait must fail while the server is down; after Start, the long wait must
        // succeed.
        EXPECT_FALSE(writer.WaitWritten(300));
        server_->Start();
        ASSERT_TRUE(writer.WaitWritten(120000));
    }
    // Leaving the block destroys the writer before its rows are read back.
    Connection c(location_);
    c.database.Connect();
    const auto details = c.Column("select j.detail from journal j order by j.id");
    // If kMaxHeld were 100, details would be "0" to "99" and then "5", the count written as a
    // final row whose kind is "rows dropped".
    ASSERT_EQ(details.size(), TJournalWriter::kMaxHeld + 1);
    EXPECT_EQ(details.front(), "0");
    EXPECT_EQ(details[TJournalWriter::kMaxHeld - 1], std::to_string(TJournalWriter::kMaxHeld - 1));
    EXPECT_EQ(details.back(), "5") << "the count of the rows that found no room";
    EXPECT_EQ(c.Column("select j.kind from journal j order by j.id desc rows 1"),
              std::vector<std::string>{"rows dropped"});
}

// The stations' own user, with the grants the README gives, may not make the index on time in
// a database made before it: its station keeps the journal without it.
TEST_F(ServerTest, AStationsUserWhoMayNotMakeTheJournalsIndexKeepsTheJournalWithoutIt) {
    // Isql is given the file name after the last '/'. It drops the journal's time index and
    // creates a user that may only select from and insert into the journal.
    const std::string out =
        server_->Isql(location_.substr(location_.rfind('/') + 1),
                      "drop index journal_time;\ncommit;\n"
                      "create or alter user talvo password 'talvo-77';\ncommit;\n"
                      "grant select, insert on journal to user talvo;\ncommit;\n");
    {
        ScopedEnv user("ISC_USER", "talvo");
        ScopedEnv password("ISC_PASSWORD", "talvo-77");
        // The callback turns any reason the writer reports into a test failure. The row must still
        // be written and the writer must not be disabled, although it cannot make the index.
        TJournalWriter writer(location_, [](const std::string& why) { ADD_FAILURE() << why; });
        TJournalRow row;
        row.Station = "ST-1";
        row.Kind = TJournalKind::kHoming;
        writer.Add(row);
        ASSERT_TRUE(writer.WaitWritten(20000)) << out;
        EXPECT_FALSE(writer.Disabled());
    }
    Connection c(location_);
    c.database.Connect();
    EXPECT_EQ(c.Column("select j.kind from journal j"), std::vector<std::string>{"homing"});
    // The index is still missing afterwards, so the journal works without it.
    EXPECT_FALSE(JournalIndexExists(c.query));
}

TEST_F(ServerTest, ReadsSeeWhatAnotherConnectionCommittedWithinTheOpenTransaction) {
    // first's read starts a transaction that stays open. second's changes commit through
    // ChangeData, and first's next reads see them without ending its own transaction.
    Connection first(location_), second(location_);
    first.database.Connect();
    second.database.Connect();
    const size_t before = first.Column(kSelectProfiles).size();
    ASSERT_TRUE(first.transaction.Active());  // stays open between reads

    ChangeData(second.transaction, second.query, kInsertProfile, {"Shared 70", "70"});
    ChangeData(second.transaction, second.query, kUpdateParameter, {"2500", "MAX_L"});

    EXPECT_EQ(first.Column(kSelectProfiles).size(), before + 1);
    EXPECT_EQ(first.Parameter("MAX_L"), "2500");
}

TEST_F(ServerTest, SameRowChangedAtOnceCommitsOneAndRefusesTheOtherAtOnce) {
    Connection first(location_), second(location_);
    first.database.Connect();
    second.database.Connect();
    // The first station's change is written but not yet committed: the row is held.
    first.transaction.StartTransaction();
    first.query.SetSQL(kUpdateParameter);
    first.query.SetParams({"1111", "MAX_L"});
    first.query.ExecSQL();
    try {
        // second's change to the held row is refused at once rather than waiting, with a message
        // naming the conflict.
        ChangeData(second.transaction, second.query, kUpdateParameter, {"2222", "MAX_L"});
        FAIL() << "the second change went through";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Another station is changing the same row"));
    }
    // After first commits, second reads 1111. second's next change then commits and is seen by
    // first.
    first.transaction.Commit();
    EXPECT_EQ(second.Parameter("MAX_L"), "1111");
    // Nothing of the refused change stays behind: the next change commits cleanly.
    ChangeData(second.transaction, second.query, kUpdateParameter, {"3333", "MAX_L"});
    EXPECT_EQ(first.Parameter("MAX_L"), "3333");
}

TEST_F(ServerTest, IsqlReadsAndWritesWhileStationsAreConnected) {
    Connection station(location_);
    station.database.Connect();
    station.Column(kSelectProfiles);
    // While the station's transaction is open, Isql inserts and commits a row in goods. The
    // station's next kSelectProfiles read includes it, and that read lists goods rows.
    const std::string out =
        server_->Isql(location_.substr(location_.rfind('/') + 1),
                      "insert into goods (name, displacement) values ('From isql', 33);\ncommit;\n"
                      "select count(*) from goods where name = 'From isql';\n");
    EXPECT_THAT(out, HasSubstr("1")) << out;
    EXPECT_THAT(station.Column(kSelectProfiles), ::testing::Contains(HasSubstr("From isql")));
}

}  // namespace
