// Several stations on one settings database on a Firebird server: a second station in a process
// of its own, isql-fb beside them, the same row edited by two at once, a wrong start-up
// connection, and the server going away under a running station and coming back.

#include <gmock/gmock.h>

#include <QListWidget>
#include <algorithm>

#include "probe_process.h"
#include "settings_fixture.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/journal_writer.h"
#include "store/order_watch.h"
#include "store/orders.h"
#include "store/statements.h"
#include "support/scoped_env.h"
#include "text/cp1251.h"
#include "support/server_station_fixture.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

class SharedServerTest : public OnFirebirdServer<SettingsTest> {
  protected:
    void SetUp() override {
        OnFirebirdServer::SetUp();
        StartSimulator();
        MakeDatabase();
    }

    void ChangeParameter(const std::string& key, const QString& value) {
        window->StringGrid1->SelectRow(ParameterRow(key));
        Answer({value});
        window->settings.StringGrid1DblClick();
    }
    std::vector<QString> ErrorTexts() const {
        std::vector<QString> texts;
        for (const DialogCall& call : Errors()) texts.push_back(call.text);
        return texts;
    }
    // The other station's profile list after it has read it again.
    static std::vector<std::string> ReloadedList(ProbeProcess& station) {
        const size_t from = station.Lines().size();
        station.Send("reload");
        EXPECT_TRUE(station.WaitForLine("RELOADED", 30000, from));
        std::vector<std::string> list;
        for (size_t i = from; i < station.Lines().size(); ++i)
            if (station.Lines()[i].starts_with("PROFILE\t")) list.push_back(station.Lines()[i]);
        return list;
    }
    bool ListShows(const QString& name) const {
        const auto lines = ListLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return line.startsWith(name); });
    }
};

TEST_F(SharedServerTest, TwoStationsAndIsqlSeeEachOthersChangesAtTheirNextReload) {
    StartWithWindow();
    ScopedEnv location("TALVO_DATABASE", databaseLocation_);
    ProbeProcess second({dir_.File(".")});
    ASSERT_TRUE(second.WaitForLine("READY"));

    // A profile made in this station's settings window reaches the other at its reload.
    Open();
    Answer({QStringLiteral("Общий импост 80"), QStringLiteral("33,5")});
    window->N1->trigger();
    ASSERT_TRUE(Errors().empty()) << ErrorTexts()[0].toStdString();
    EXPECT_THAT(ReloadedList(second), Contains(HasSubstr("Общий импост 80")));

    // A parameter the other station changes is read here at the next reload.
    second.Send("--set-parameter\tMAX_L\t2750");
    ASSERT_TRUE(second.WaitForLine("CONFIRMED"));
    window->SpeedUpdate->click();
    EXPECT_EQ(Station().machineParameters.MAX_L, "2750");
    EXPECT_EQ(ParameterValue("MAX_L"), "2750");

    // isql-fb reads what the stations wrote and writes what they then read.
    const std::string out =
        server_->Isql(databaseLocation_.substr(databaseLocation_.rfind('/') + 1),
                      "select v.var_str from variables v where v.kods = 'MAX_L';\n"
                      "insert into goods (name, displacement) values ('From isql', 44);\n"
                      "commit;\n");
    EXPECT_THAT(out, HasSubstr("2750")) << out;
    window->hide();
    Open();  // opening the settings window reads the list again
    EXPECT_TRUE(ListShows("From isql"));
    EXPECT_TRUE(ProfileRow("From isql"));
    EXPECT_THAT(ReloadedList(second), Contains(HasSubstr("From isql")));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(second.Finish(), 0);
}

TEST_F(SharedServerTest, SameRowEditedAtOnceCommitsOneAndRefusesTheOtherClearly) {
    StartWithWindow();
    Open();
    // Another station's edit of MAX_L is under way: written, not yet committed.
    TIBDatabase other;
    TIBTransaction otherTransaction(other);
    TIBQuery otherQuery(other, otherTransaction);
    other.SetDatabaseName(databaseLocation_);
    other.Connect();
    otherTransaction.StartTransaction();
    otherQuery.SetSQL(kUpdateParameter);
    otherQuery.SetParams({"2222", "MAX_L"});
    otherQuery.ExecSQL();

    ChangeParameter("MAX_L", QStringLiteral("1111"));  // returns at once: nothing waits
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0].text.toStdString(),
                HasSubstr("Another station is changing the same row"));
    EXPECT_EQ(ParameterValue("MAX_L"), "3000");

    otherTransaction.Commit();
    EXPECT_EQ(StoredValue("MAX_L"), "2222");
    ChangeParameter("MAX_L", QStringLiteral("1111"));  // the next try goes through
    EXPECT_EQ(Errors().size(), 0u);
    EXPECT_EQ(StoredValue("MAX_L"), "1111");
}

TEST_F(SharedServerTest, StartUpThatCannotConnectShowsOneErrorAndStillOpensTheWindow) {
    struct Case {
        std::string location;
        std::optional<std::string> password;
        const char* says;
    };
    const Case cases[] = {
        {databaseLocation_, "wrong-password", "refused the user name or password"},
        {server_->Location("absent.gdb"), server_->Password(), "missing or cannot be opened"},
        {"127.0.0.1/1:" + server_->File("MV.GDB"), server_->Password(), "nothing accepts"},
    };
    for (const Case& c : cases) {
        ScopedEnv password("ISC_PASSWORD", c.password);
        databaseLocation_ = c.location;
        dialogs.calls.clear();
        StartStation();
        ASSERT_EQ(Errors().size(), 1u) << c.location;
        const std::string text = Errors()[0].text.toStdString();
        EXPECT_THAT(text, HasSubstr("\"" + c.location + "\"")) << text;
        EXPECT_THAT(text, HasSubstr(c.says)) << text;
        EXPECT_THAT(text, Not(HasSubstr(server_->Password()))) << text;
        EXPECT_THAT(text, Not(HasSubstr("wrong-password"))) << text;
        EXPECT_FALSE(Station().ComPort.Connected());
        EXPECT_EQ(ProfileCount(), 0);
        form.reset();
    }
}

TEST_F(SharedServerTest, ServerGoneTheStationKeepsWorkingTheLineAndTheNextSettingsActionWorks) {
    StartWithWindow();
    ASSERT_TRUE(dialogs.calls.empty());
    form->SpeedButton6->click();
    ASSERT_TRUE(WaitUntil([&] { return Station().stationState.HomeOk == 1; }, 10000));

    server_->Kill();
    Open();  // the settings window reads both grids: one error, the window still opens
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0].text.toStdString(), HasSubstr("was lost"));
    window->hide();

    // Polling and positioning go on with the parameters held.
    const auto polls = [&] { return Line().size() - WithoutPolls(Line()).size(); };
    const size_t pollsBefore = polls();
    EXPECT_TRUE(WaitUntil([&] { return polls() >= pollsBefore + 3; }));
    const size_t before = WithoutPolls(Line()).size();
    ChooseProfile(3);
    EXPECT_TRUE(WaitUntil([&] { return WithoutPolls(Line()).size() >= before + 2; }));
    EXPECT_EQ(WithoutPolls(Line()).back().text.rfind("setPos", 0), 0u);
    EXPECT_EQ(Errors().size(), 1u);

    server_->Start();
    dialogs.calls.clear();
    Open();
    Answer({QStringLiteral("После сбоя"), QStringLiteral("21")});
    window->N1->trigger();
    EXPECT_TRUE(Errors().empty()) << ErrorTexts()[0].toStdString();
    EXPECT_TRUE(ListShows(QStringLiteral("После сбоя")));
}

// Two stations working one order on the server count each piece once: the count changes in the
// database in one statement, never read, changed and written back; and each station's watch
// sees the other's counts within a few seconds.
TEST_F(SharedServerTest, TwoStationsCountOneOrderOnceEach) {
    TestConnection db = Connect();
    TIBTransaction& tr = db.transaction;
    TIBQuery& q = db.query;
    ImportCutList(tr, q,
                  ReadCutList(Utf8ToCp1251("order;piece;profile;quantity\n"
                                           "S-1;P1;Импост Veka 70 мм;100\n")),
                  false);
    const std::int64_t item = ReadOrders(q, true).at(0).id;
    tr.Commit();

    std::mutex mu;
    std::vector<std::int32_t> seen;
    TOrderWatch watch(
        DatabaseLocation(),
        [&](TOrderBoard board) {
            std::lock_guard lock(mu);
            if (!board.items.empty()) seen.push_back(board.items[0].done);
        },
        nullptr);
    {
        TJournalWriter first(DatabaseLocation(), nullptr);
        TJournalWriter second(DatabaseLocation(), nullptr);
        for (int i = 0; i < 25; ++i) {
            for (TJournalWriter* station : {&first, &second}) {
                TJournalRow scan;
                scan.Station = station == &first ? "ST-1" : "ST-2";
                scan.Kind = TJournalKind::kScan;
                scan.CountItem = item;
                station->Add(scan);
            }
        }
        ASSERT_TRUE(first.WaitWritten(30000));
        ASSERT_TRUE(second.WaitWritten(30000));
    }
    EXPECT_EQ(ReadOrders(q, true).at(0).done, 50);
    tr.Commit();
    watch.Refresh();
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::lock_guard lock(mu);
            return !seen.empty() && seen.back() == 50;
        },
        5000));
}

}  // namespace
