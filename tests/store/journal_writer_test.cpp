// The journal's writer: rows keep the time of their event, a database that comes back takes
// them at once, a refused batch leaves nothing half-written, and nothing is lost at the end of
// a run (what the database did not take waits in the spool file for the next start).

#include "store/journal_writer.h"

#include <gtest/gtest.h>

#include <thread>

#include "settings_db_fixture.h"
#include "store/journal_spool.h"
#include "text/cp1251.h"

namespace {

using Clock = std::chrono::system_clock;
using namespace std::chrono_literals;

TJournalRow Row(const std::string& detail, Clock::time_point at = {}) {
    TJournalRow row;
    row.Station = "ST-1";
    row.Kind = TJournalKind::kHoming;
    row.Detail = detail;
    row.At = at;
    return row;
}

class JournalWriterTest : public SettingsDbTest {
  protected:
    // A location where no database is yet, as a server that is away.
    std::string Away() const { return folder_.File("later.gdb"); }
    void Arrive() {
        TNewDatabaseOptions options;
        options.Password = "secret";
        CreateSettingsDatabase(Away(), options);
    }
    // Detail and age in milliseconds (by the server's clock, now) of every row at `location`.
    std::vector<std::pair<std::string, long long>> Written(const std::string& location) {
        TIBDatabase database;
        database.SetDatabaseName(location);
        database.Connect();
        TIBTransaction transaction(database);
        TIBQuery query(database, transaction);
        std::vector<std::pair<std::string, long long>> rows;
        ReadTable(query,
                  "select j.detail, datediff(millisecond from j.event_time to current_timestamp) "
                  "from journal j order by j.event_time, j.id",
                  [&](TIBQuery& q) {
                      rows.emplace_back(q.Fields(0).AsString(), q.Fields(1).AsInteger());
                  });
        return rows;
    }
};

TEST_F(JournalWriterTest, HeldRowsKeepTheTimeOfTheirEventAndAReturningDatabaseTakesNewRowsAtOnce) {
    TJournalWriter writer(Away(), nullptr);
    const auto start = std::chrono::steady_clock::now();
    writer.Add(Row("an hour ago", Clock::now() - 1h));
    writer.Add(Row("added"));
    // The writer fails for four seconds, so its pause between tries has grown to seconds.
    std::this_thread::sleep_for(4s);
    Arrive();
    ASSERT_TRUE(writer.WaitWritten(10000));
    // Once the database is back, a new row goes in without the old pause.
    writer.Add(Row("after"));
    EXPECT_TRUE(writer.WaitWritten(1500)) << "the pause between tries was not reset";

    const long long sinceAdded =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                              start)
            .count();
    const auto rows = Written(Away());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].first, "an hour ago");
    EXPECT_NEAR(rows[0].second, 3600000 + sinceAdded, 1000);
    EXPECT_EQ(rows[1].first, "added");
    EXPECT_NEAR(rows[1].second, sinceAdded, 1000) << "stamped when added, not when written";
    EXPECT_EQ(rows[2].first, "after");
}

// A batch the database refuses half-way (here a trigger refuses one row while a flag is set)
// leaves nothing of it behind: the connection goes with its transaction, and the batch is
// written whole, once, when it can be.
TEST_F(JournalWriterTest, ARefusedBatchIsWrittenOnceWhenItCanBe) {
    for (const char* sql :
         {"create table refuse_now (x integer)", "insert into refuse_now values (1)",
          "create exception journal_refused 'refused'",
          "create trigger journal_refuse for journal before insert as begin"
          " if (new.detail = 'refused' and exists (select 1 from refuse_now)) then"
          " exception journal_refused; end"})
        ChangeData(transaction_, query_, sql, {});
    TJournalWriter writer(path_, nullptr);
    writer.Add(Row("before"));
    writer.Add(Row("refused"));
    writer.Add(Row("after"));
    EXPECT_FALSE(writer.WaitWritten(1000));
    ChangeData(transaction_, query_, "delete from refuse_now", {});
    ASSERT_TRUE(writer.WaitWritten(10000));
    std::vector<std::string> details;
    for (const auto& row : Written(path_)) details.push_back(row.first);
    EXPECT_EQ(details, (std::vector<std::string>{"before", "refused", "after"}));
}

TEST_F(JournalWriterTest, RowsHeldAtTheEndGoInBeforeTheWriterCloses) {
    {
        TJournalWriter writer(path_, nullptr);
        for (const char* detail : {"1", "2", "3"}) writer.Add(Row(detail));
        const TJournalEnd end = writer.Close();
        EXPECT_EQ(end.kept, 0u);
        EXPECT_EQ(end.lost, 0u);
    }
    EXPECT_EQ(Written(path_).size(), 3u);
}

TEST_F(JournalWriterTest, RowsTheDatabaseDidNotTakeWaitInTheSpoolForTheNextStart) {
    const std::filesystem::path spool = JournalSpoolPath(folder_.Path(), Away());
    const Clock::time_point hourAgo = Clock::now() - 1h;
    {
        TJournalWriter writer(Away(), nullptr, spool);
        TJournalRow odd = Row("tab\there; line\nbreak \\ back", hourAgo);
        odd.Kind = TJournalKind::kPositioned;
        odd.Profile = Utf8ToCp1251("Импост Veka 70 мм");
        odd.TargetMm = 12.2L;
        odd.Units = 9760;
        odd.ReachedMm = -2.5L;
        writer.Add(odd);
        writer.Add(Row("second"));
        const TJournalEnd end = writer.Close();
        EXPECT_EQ(end.kept, 2u);
        EXPECT_EQ(end.lost, 0u);
        EXPECT_EQ(end.file, spool);
        writer.Add(Row("after the end"));  // dropped, never kept
    }
    const std::vector<TJournalRow> kept = ReadJournalSpool(spool, Away());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].Detail, "tab\there; line\nbreak \\ back");
    EXPECT_EQ(kept[0].Profile, Utf8ToCp1251("Импост Veka 70 мм"));
    EXPECT_EQ(kept[0].Kind, TJournalKind::kPositioned);
    EXPECT_EQ(kept[0].Units, 9760);
    EXPECT_EQ(kept[0].ReachedMm, -2.5L);
    EXPECT_EQ(std::chrono::floor<std::chrono::milliseconds>(kept[0].At),
              std::chrono::floor<std::chrono::milliseconds>(hourAgo));
    EXPECT_TRUE(ReadJournalSpool(spool, path_).empty()) << "kept for another database";

    // The next start that reaches the database writes them first, then forgets them.
    Arrive();
    {
        TJournalWriter writer(Away(), nullptr, spool);
        EXPECT_EQ(writer.FromSpool(), 2u);
        writer.Add(Row("new"));
        ASSERT_TRUE(writer.WaitWritten(10000));
        EXPECT_FALSE(std::filesystem::exists(spool));
    }
    const auto rows = Written(Away());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].first, "tab\there; line\nbreak \\ back");
    EXPECT_NEAR(rows[0].second, 3600000, 5000) << "with the time of its event";
    EXPECT_EQ(rows[1].first, "second");
    EXPECT_EQ(rows[2].first, "new");
}

TEST_F(JournalWriterTest, ASpoolThatCannotBeWrittenCountsTheRowsLost) {
    TJournalWriter writer(Away(), nullptr, folder_.Path() / "no-such-folder" / "x.spool");
    writer.Add(Row("one"));
    writer.Add(Row("two"));
    const TJournalEnd end = writer.Close();
    EXPECT_EQ(end.kept, 0u);
    EXPECT_EQ(end.lost, 2u);
    EXPECT_NE(end.error.find("no-such-folder"), std::string::npos) << end.error;
}

}  // namespace
