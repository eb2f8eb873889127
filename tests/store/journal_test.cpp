// The shop journal in the settings database: its rows, its CSV, and the writer that keeps rows
// while the database is away.

#include "store/journal.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "settings_db_fixture.h"
#include "store/journal_writer.h"
#include "text/cp1251.h"
#include "text/numtext.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TJournalRow Row(TJournalKind kind, std::string profile = {}, std::string detail = {}) {
    TJournalRow row;
    row.Station = "BENCH-1";
    row.Kind = kind;
    row.Profile = Utf8ToCp1251(profile);
    row.Detail = Utf8ToCp1251(detail);
    return row;
}

TEST(JournalCsv, ASpreadsheetInARussianLocaleReadsItAsItStands) {
    TJournalRow positioned = Row(TJournalKind::kPositioned, "Импост KBE 70 мм");
    positioned.Time = "2026-12-13 15:07:39.1230";
    positioned.TargetMm = 12.2L;
    positioned.Units = 9760;
    positioned.ReachedMm = 12.2L;
    TJournalRow refused = Row(TJournalKind::kRefused, "", "Размер не соответ;\r\n\"диапазону\"");
    refused.Time = "2026-12-13 15:08:00.0000";
    refused.TargetMm = 1;
    EXPECT_EQ(JournalCsv({positioned, refused}),
              "\xEF\xBB\xBF"
              "Время;Станция;Событие;Профиль;Длина, мм;Импульсы;Достигнуто, мм;Подробности\r\n"
              "2026-12-13 15:07:39;BENCH-1;Позиционирование;Импост KBE 70 мм;12,2;9760;12,2;\r\n"
              "2026-12-13 15:08:00;BENCH-1;Отказ;;1;;;\"Размер не соответ;\r\n"
              "\"\"диапазону\"\"\"\r\n");
}

// Both writers of the journal's CSV (mvdb journal --csv and the page's export) go through
// JournalCsv: a profile or a detail named like a formula stays text, numbers stay numbers.
TEST(JournalCsv, NoCellBecomesAFormula) {
    std::vector<TJournalRow> rows;
    for (const char* name : {"=HYPERLINK(\"http://x\")", "+1", "-2+3", "@SUM(1)", "\t=1+1"}) {
        TJournalRow row = Row(TJournalKind::kPositioned, name, name);
        row.Station = "=cmd";
        row.ReachedMm = -2.5L;
        rows.push_back(row);
    }
    const std::string csv = JournalCsv(rows);
    for (const char* cells : {";'=cmd;Позиционирование;\"'=HYPERLINK(\"\"http://x\"\")\";;;-2,5;",
                              ";'+1;;;-2,5;'+1\r\n", ";'-2+3;;;-2,5;'-2+3\r\n",
                              ";'@SUM(1);;;-2,5;'@SUM(1)\r\n", ";'\t=1+1;;;-2,5;'\t=1+1\r\n"})
        EXPECT_NE(csv.find(cells), std::string::npos) << cells << "\nin\n" << csv;
}

class JournalTest : public SettingsDbTest {};

TEST_F(JournalTest, RowsReadBackInTheirOrderWithTheirTimesAndEmptyColumns) {
    ASSERT_TRUE(JournalTableExists(query_)) << "a new database has the journal";
    TJournalRow positioned = Row(TJournalKind::kPositioned, "Импост Veka 70 мм");
    positioned.TargetMm = 12.5L;
    positioned.Units = 10000;
    positioned.ReachedMm = 12.4L;
    InsertJournalRow(query_, positioned, 60000);  // a minute ago
    InsertJournalRow(query_, Row(TJournalKind::kParameter, "", "QTY_IMPULS: 4000 -> 8000"), 0);
    transaction_.Commit();

    const auto rows = ReadJournal(query_, "2000-01-01", "2100-01-01");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Kind, TJournalKind::kPositioned);
    EXPECT_EQ(Cp1251ToUtf8(rows[0].Profile), "Импост Veka 70 мм");
    // Lengths are kept as double precision, so they read back to 15 digits.
    EXPECT_EQ(FormatGeneral(rows[0].TargetMm.value_or(0)), "12,5");
    EXPECT_EQ(rows[0].Units, 10000);
    EXPECT_EQ(FormatGeneral(rows[0].ReachedMm.value_or(0)), "12,4");
    EXPECT_EQ(rows[1].Kind, TJournalKind::kParameter);
    EXPECT_FALSE(rows[1].TargetMm);
    EXPECT_FALSE(rows[1].Units);
    EXPECT_EQ(rows[1].Profile, "");
    EXPECT_EQ(rows[1].Detail, "QTY_IMPULS: 4000 -> 8000");
    EXPECT_LT(rows[0].Time, rows[1].Time) << "the row kept a minute ago says so";
    EXPECT_TRUE(ReadJournal(query_, "2100-01-01", "2100-01-02").empty());
}

TEST_F(JournalTest, ADatabaseMadeWithoutTheJournalGainsItWhenTheFirstRowIsWritten) {
    ChangeData(transaction_, query_, "drop table journal", {});
    ASSERT_FALSE(JournalTableExists(query_));
    database_.Disconnect();
    {
        TJournalWriter writer(path_, [](const std::string& why) { ADD_FAILURE() << why; });
        writer.Add(Row(TJournalKind::kHoming));
        ASSERT_TRUE(writer.WaitWritten(10000));
    }
    database_.Connect();
    EXPECT_TRUE(JournalTableExists(query_));
    EXPECT_TRUE(JournalIndexExists(query_));
    const auto rows = ReadJournal(query_, "2000-01-01", "2100-01-01");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Kind, TJournalKind::kHoming);
    EXPECT_EQ(rows[0].Station, "BENCH-1");
    // The older tables are as they were.
    EXPECT_EQ(Rows("select count(*) from goods")[0][0], "5");
}

// A long range is shown by its newest rows, counted and totalled by the database: the newest are
// found by going down the index on time, never by sorting the range.
TEST_F(JournalTest, TheNewestRowsOfARangeAndItsCountsComeFromTheDatabase) {
    const std::string a = "Импост Veka 70 мм", b = "B", stored = Utf8ToCp1251(a);
    const std::pair<TJournalKind, std::string> rows[] = {
        {TJournalKind::kPositioned, a}, {TJournalKind::kPositioned, b},
        {TJournalKind::kRefused, a},    {TJournalKind::kPositioned, ""},
        {TJournalKind::kPositioned, a}};
    std::int64_t age = 50000;
    for (const auto& [kind, profile] : rows) InsertJournalRow(query_, Row(kind, profile), age -= 10000);
    transaction_.Commit();
    const std::string since = "2000-01-01", until = "2100-01-01";

    const TJournalSummary summary = ReadJournalSummary(query_, since, until);
    EXPECT_EQ(summary.Rows, 5u);
    // Positionings only, in the order the names first appear; a length sent with OK has none.
    EXPECT_EQ(summary.PerProfile,
              (std::vector<std::pair<std::string, int>>{{stored, 2}, {b, 1}, {"", 1}}));
    EXPECT_EQ(ReadJournalSummary(query_, "2100-01-01", "2100-01-02").Rows, 0u);

    const auto all = ReadJournal(query_, since, until);
    ASSERT_EQ(all.size(), 5u);
    const std::string from = NewestJournalRowsSince(query_, since, until, 2);
    EXPECT_EQ(from, all[3].Time);
    EXPECT_THAT(query_.Plan(), HasSubstr("ORDER JOURNAL_TIME"));
    EXPECT_THAT(query_.Plan(), Not(HasSubstr("SORT")));
    const auto newest = ReadJournal(query_, from, until);
    ASSERT_EQ(newest.size(), 2u);
    EXPECT_EQ(newest[0].Id, all[3].Id);
    EXPECT_EQ(newest[1].Id, all[4].Id);
    EXPECT_EQ(NewestJournalRowsSince(query_, since, until, 5), all[0].Time);
    EXPECT_EQ(NewestJournalRowsSince(query_, since, until, 6), since) << "no more than asked for";
    EXPECT_EQ(ReadJournalSummary(query_, from, until).PerProfile,
              (std::vector<std::pair<std::string, int>>{{"", 1}, {stored, 1}}));
}

// A year of a busy line is about a million rows: a day's read goes through the index on time.
TEST_F(JournalTest, ANewDatabaseReadsADayThroughTheIndexOnTime) {
    ASSERT_TRUE(JournalIndexExists(query_));
    ReadJournal(query_, "2026-12-13", "2026-12-14");
    EXPECT_THAT(query_.Plan(), HasSubstr("INDEX (JOURNAL_TIME)"));
}

// A database made before the journal had its index gains it when a station opens it, before
// the station has anything to write, and goes on taking rows.
TEST_F(JournalTest, AnOlderJournalGainsItsIndexWhenTheStationsWriterOpensIt) {
    InsertJournalRow(query_, Row(TJournalKind::kHoming), 60000);
    transaction_.Commit();
    ChangeData(transaction_, query_, "drop index journal_time", {});
    ASSERT_FALSE(JournalIndexExists(query_));
    transaction_.Commit();
    {
        TJournalWriter writer(path_, [](const std::string& why) { ADD_FAILURE() << why; });
        bool indexed = false;
        for (int waited = 0; waited < 10000 && !indexed; waited += 20) {
            indexed = JournalIndexExists(query_);
            transaction_.Commit();  // the next look sees what the writer has committed since
            if (!indexed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(indexed);
        writer.Add(Row(TJournalKind::kLinkLost));
        ASSERT_TRUE(writer.WaitWritten(10000));
    }
    const auto rows = ReadJournal(query_, "2000-01-01", "2100-01-01");
    ASSERT_EQ(rows.size(), 2u) << "the rows from before the index are in it too";
    EXPECT_EQ(rows[0].Kind, TJournalKind::kHoming);
    EXPECT_EQ(rows[1].Kind, TJournalKind::kLinkLost);
    EXPECT_THAT(query_.Plan(), HasSubstr("INDEX (JOURNAL_TIME)"));
}

}  // namespace
