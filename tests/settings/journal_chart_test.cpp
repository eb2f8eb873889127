// The journal's chart from a known set of rows: counts per station and hour made by the
// database, refusals beside them, and the stretches without a link.

#include <gtest/gtest.h>

#include "settings/journal_chart.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/journal_hours.h"
#include "store/lock_folder.h"
#include "store/settings_schema.h"
#include "store/table_access.h"
#include "support/temp_folder.h"

namespace {

TEST(JournalChart, CountsPerStationAndHourWithRefusalsAndLinkGaps) {
    EnsureLockFolder();
    TempFolder folder;
    const std::string path = folder.File("MV.GDB");
    TNewDatabaseOptions options;
    options.Password = "x";
    // Makes a fresh settings database in the temporary folder with password "x", then connects to
    // insert the rows below.
    CreateSettingsDatabase(path, options);
    TIBDatabase db;
    db.SetDatabaseName(path);
    db.Connect();
    TIBTransaction tr(db);
    TIBQuery q(db, tr);
    // The rows are out of time order. They include days outside the chart, an event kind the chart
    // ignores, and times that sit on hour boundaries.
    const char* rows[][3] = {
        {"2026-03-01 10:05:00", "ST-1", "positioned"}, {"2026-03-01 10:55:59", "ST-1", "positioned"},
        {"2026-03-01 10:30:00", "ST-1", "refused"},    {"2026-03-01 11:00:00", "ST-1", "positioned"},
        {"2026-03-02 23:59:59", "ST-2", "positioned"}, {"2026-03-01 12:30:00", "ST-1", "link lost"},
        {"2026-03-01 14:15:00", "ST-1", "link back"},  {"2026-03-02 06:00:00", "ST-2", "link back"},
        {"2026-03-02 20:00:00", "ST-2", "link lost"},  {"2026-03-01 09:00:00", "ST-1", "homing"},
        {"2026-02-28 23:59:59", "ST-1", "positioned"}, {"2026-03-03 00:00:00", "ST-1", "positioned"},
    };
    for (const auto& row : rows)
        ChangeData(tr, q,
                   "insert into journal (event_time, station, kind) values (cast(? as timestamp), ?, ?)",
                   {row[0], row[1], row[2]});

    // The chart spans 2026-03-01 and 2026-03-02. Rows are read up to 2026-03-03, and the total
    // below shows that the 00:00:00 row on that day adds nothing.
    const TJournalChart chart = BuildJournalChart(
        "2026-03-01", "2026-03-02", ReadJournalHours(q, "2026-03-01", "2026-03-03"));
    // Two days of 24 hours each.
    EXPECT_EQ(chart.hours, 48);
    // most is the highest count in any single hour, here ST-1's two positionings at hour 10.
    EXPECT_EQ(chart.most, 2);
    ASSERT_EQ(chart.lanes.size(), 2u);
    const TChartLane& one = chart.lanes[0];
    const TChartLane& two = chart.lanes[1];
    EXPECT_EQ(one.station, "ST-1");
    EXPECT_EQ(two.station, "ST-2");
    int total = 0;
    for (int n : one.positionings) total += n;
    EXPECT_EQ(total, 3) << "the days outside the range count nothing";
    EXPECT_EQ(one.positionings[10], 2);
    // 11:00:00 starts hour 11, so 10:55:59 and 11:00:00 fall in different hours.
    EXPECT_EQ(one.positionings[11], 1);
    EXPECT_EQ(one.refusals[10], 1);
    // ST-2's 23:59:59 on the second day lands in hour 24 + 23 = 47.
    EXPECT_EQ(two.positionings[47], 1);
    ASSERT_EQ(one.down.size(), 1u);
    // Gap ends are hours from the chart's start, as fractions: lost at 12:30 gives 12.5 and back
    // at 14:15 gives 14.25.
    EXPECT_DOUBLE_EQ(one.down[0].first, 12.5);
    EXPECT_DOUBLE_EQ(one.down[0].second, 14.25);
    // ST-2 came back at 6:00 on the second day from a loss before the range, and was lost again
    // at 20:00 to the end.
    ASSERT_EQ(two.down.size(), 2u);
    // A return with no loss before it in the range opens the gap at 0. 6:00 on the second day is
    // 24 + 6 = 30.
    EXPECT_DOUBLE_EQ(two.down[0].first, 0.0);
    EXPECT_DOUBLE_EQ(two.down[0].second, 30.0);
    // 20:00 on the second day is 44, and with no return the gap runs to the chart's end at 48.
    EXPECT_DOUBLE_EQ(two.down[1].first, 44.0);
    EXPECT_DOUBLE_EQ(two.down[1].second, 48.0);
}

}  // namespace
