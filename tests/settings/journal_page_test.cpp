// The journal page with a month of a busy line's rows: read and exported off the window's
// thread, only the newest read shown, a read under way when the window goes, a read that fails.

#include <gmock/gmock.h>

#include <QDate>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

#include "settings_fixture.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/table_access.h"

namespace {

using ::testing::HasSubstr;

// June 2025, a row every 86.4 s from midnight on the 1st: 1,000 rows a day, the profiles taking
// turns.
constexpr int kRows = 30000;
constexpr char kFillJune[] =
    "execute block (n integer = ?) as declare i integer = 0; begin"
    " while (i < n) do begin"
    "  insert into journal (event_time, station, kind, profile, target_mm, units, reached_mm)"
    "  values (dateadd(:i * 86400 millisecond to timestamp '2025-06-01 00:00:00'), 'ST-1',"
    "  'positioned', 'Profile ' || mod(:i, 3), 7, 5600, 7);"
    "  i = i + 1;"
    " end end";

class JournalPageTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        StartSimulator();
        MakeDatabase();
        {
            TIBDatabase db;
            db.SetDatabaseName(DatabaseLocation());
            db.Connect();
            TIBTransaction tr(db);
            TIBQuery q(db, tr);
            ChangeData(tr, q, kFillJune, {std::to_string(kRows)});
        }
        StartWithWindow();
        Open();
        window->Tabs->setCurrentWidget(window->JournalPanel);  // today: nothing
        ASSERT_TRUE(Shown());
        ASSERT_EQ(window->JournalRows->RowCount(), 1);
    }

    void ShowDays(const std::string& first, const std::string& last) {
        window->SetRange(first, last);
        window->JournalShow->click();
    }
    // The page has shown the rows it asked for last.
    bool Shown() {
        return WaitUntil([&] { return !window->journal.Reading(); }, 20000);
    }
    // The file asked for is written, or its failure shown.
    bool Exported() {
        return WaitUntil([&] { return !window->journal.Exporting(); }, 20000);
    }
    std::vector<std::vector<std::string>> Counts() const {
        std::vector<std::vector<std::string>> counts;
        for (int r = 1; r < window->JournalCounts->RowCount(); ++r)
            counts.push_back(
                {window->JournalCounts->Cell(0, r), window->JournalCounts->Cell(1, r)});
        return counts;
    }
};

TEST_F(JournalPageTest, AMonthIsReadOffTheWindowsThreadWhichGoesOnServingItsTimers) {
    int ticksWhileReading = 0;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window->journal.Reading()) ++ticksWhileReading;
    });
    poll.start();

    ShowDays("2025-06-01", "2025-06-30");
    EXPECT_TRUE(window->journal.Reading());
    EXPECT_EQ(window->JournalRows->RowCount(), 1) << "the click returns before the rows are read";
    EXPECT_FALSE(window->JournalReading->isHidden());
    ASSERT_TRUE(Shown());
    EXPECT_GT(ticksWhileReading, 0) << "the window's thread went on serving its timers";
    EXPECT_TRUE(window->JournalReading->isHidden());

    ASSERT_EQ(window->JournalRows->RowCount(), kRows + 1);
    EXPECT_EQ(window->JournalRows->Text(0, 0), "01.06.2025 00:00:00");
    EXPECT_EQ(window->JournalRows->Text(0, 3), "Profile 0");
    EXPECT_EQ(window->JournalRows->Text(kRows - 1, 0), "30.06.2025 23:58:33");
    EXPECT_EQ(window->JournalRows->Text(kRows - 1, 3), "Profile 2");
    EXPECT_EQ(Counts(),
              (std::vector<std::vector<std::string>>{
                  {"Profile 0", "10000"}, {"Profile 1", "10000"}, {"Profile 2", "10000"}}));
}

TEST_F(JournalPageTest, AskingAgainBeforeTheRowsComeShowsAndExportsOnlyTheNewerOnes) {
    QSignalSpy resets(window->JournalRows->model(), &QAbstractItemModel::modelReset);
    ShowDays("2025-06-01", "2025-06-30");
    ShowDays("2025-06-15", "2025-06-15");
    ASSERT_TRUE(Shown());
    Serve(300);  // when the month would come, had it not been abandoned
    EXPECT_EQ(resets.count(), 1) << "the month was never shown, not even for a moment";
    ASSERT_EQ(window->JournalRows->RowCount(), 1001);
    EXPECT_EQ(window->JournalRows->Text(0, 0), "15.06.2025 00:00:00");

    // The operator picks other days but does not press "Показать": the rows shown are exported.
    window->SetRange("2025-06-01", "2025-06-30");
    const QString csv = QString::fromStdString(dir_.File("day.csv"));
    Answer({csv});
    window->JournalExport->click();
    ASSERT_TRUE(Exported());
    ASSERT_EQ(dialogs.Of(DialogCall::kSaveFile).size(), 1u);
    EXPECT_EQ(dialogs.Of(DialogCall::kSaveFile)[0].initial, "journal-2025-06-15.csv");
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 1 + 1000 + 1);  // the header, the rows, nothing after the last CR LF
    EXPECT_TRUE(lines[1].startsWith("2025-06-15 00:00:00;")) << lines[1].toStdString();
}

// A month's CSV takes longer than the time between two polls: it is made off the window's
// thread, and a file that cannot be made is shown when that is known.
TEST_F(JournalPageTest, AMonthsCsvIsWrittenOffTheWindowsThreadAndAFailureShown) {
    ShowDays("2025-06-01", "2025-06-30");
    ASSERT_TRUE(Shown());
    const QString csv = QString::fromStdString(dir_.File("month.csv"));
    Answer({csv});
    window->JournalExport->click();
    EXPECT_TRUE(window->journal.Exporting()) << "the click returns before the file is written";
    ASSERT_TRUE(Exported());
    EXPECT_TRUE(Errors().empty());
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 1 + kRows);

    Answer({QString::fromStdString(dir_.File("no-such-folder/month.csv"))});
    window->JournalExport->click();
    ASSERT_TRUE(Exported());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0].text.toStdString(), HasSubstr("Не удалось записать"));
}

// A range longer than the grid keeps (a year is a million rows) shows its newest rows and says
// so; the counts are of every day chosen, and the CSV file has every row.
TEST_F(JournalPageTest, OfALongRangeTheGridShowsTheNewestRowsWhileCountsAndCsvTakeThemAll) {
    window->journal.SetRowsKept(5000);
    ShowDays("2025-06-01", "2025-06-30");
    ASSERT_TRUE(Shown());
    ASSERT_EQ(window->JournalRows->RowCount(), 5000 + 1);
    EXPECT_EQ(window->JournalRows->Text(0, 0), "26.06.2025 00:00:00");
    EXPECT_EQ(window->JournalRows->Text(4999, 0), "30.06.2025 23:58:33");
    EXPECT_FALSE(window->JournalNote->isHidden());
    EXPECT_TRUE(window->JournalNote->text().contains(QString::fromUtf8("5\u00A0000 строк из 30\u00A0000")))
        << window->JournalNote->text().toStdString();
    EXPECT_EQ(Counts(),
              (std::vector<std::vector<std::string>>{
                  {"Profile 0", "10000"}, {"Profile 1", "10000"}, {"Profile 2", "10000"}}));

    const QString csv = QString::fromStdString(dir_.File("month.csv"));
    Answer({csv});
    window->JournalExport->click();
    ASSERT_TRUE(Exported());
    EXPECT_TRUE(Errors().empty());
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 1 + kRows + 1);
    EXPECT_TRUE(lines[1].startsWith("2025-06-01 00:00:00;")) << lines[1].toStdString();

    Answer({QString::fromStdString(dir_.File("no-such-folder/month.csv"))});
    window->JournalExport->click();
    ASSERT_TRUE(Exported());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0].text.toStdString(), HasSubstr("Не удалось записать"));

    ShowDays("2025-06-15", "2025-06-15");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(window->JournalRows->RowCount(), 1001);
    EXPECT_TRUE(window->JournalNote->isHidden()) << "a day is shown whole";
}

TEST_F(JournalPageTest, TheWindowGoingWhileAMonthIsReadEndsTheReadCleanly) {
    ShowDays("2025-06-01", "2025-06-30");
    ASSERT_TRUE(window->journal.Reading());
    form->SetSettingsWindow(nullptr);
    window.reset();
    Serve(500);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(JournalPageTest, AFailedReadIsShownAndLeavesTheGridsAsTheyWere) {
    ShowDays("2025-06-15", "2025-06-15");
    ASSERT_TRUE(Shown());
    const auto counts = Counts();
    ASSERT_EQ(counts.size(), 3u);

    // Every other connection to the database is ended, the page's own among them, as an
    // administrator or a server shutting down would.
    {
        TIBQuery query(Station().IBDatabase1, Station().IBTransaction1);
        ChangeData(Station().IBTransaction1, query,
                   "delete from mon$attachments where mon$attachment_id <> current_connection", {});
    }
    ShowDays("2025-06-16", "2025-06-16");
    ASSERT_TRUE(Shown());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0].text.toStdString(), HasSubstr("was lost"));
    EXPECT_EQ(window->JournalRows->RowCount(), 1001);
    EXPECT_EQ(window->JournalRows->Text(0, 0), "15.06.2025 00:00:00");
    EXPECT_EQ(Counts(), counts);

    // The next read connects again.
    window->JournalShow->click();
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_EQ(window->JournalRows->Text(0, 0), "16.06.2025 00:00:00");
}

}  // namespace
