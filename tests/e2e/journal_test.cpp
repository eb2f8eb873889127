// The shop journal of a running station: what the machine did and who changed what, against
// ctlsim on the line, on an embedded database and on a server that goes away.

#include <gmock/gmock.h>

#include <QDateEdit>
#include <filesystem>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "settings/journal_chart_view.h"
#include "settings_fixture.h"
#include "store/journal_writer.h"
#include "support/captured_stderr.h"
#include "support/server_station_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kJournal[] =
    "select j.kind, j.profile, j.target_mm, j.units, j.reached_mm, j.detail, j.station "
    "from journal j order by j.id";

class JournalTest : public SettingsTest {
  protected:
    // The station's writer has put every row it was given into the database.
    void Written() {
        ASSERT_NE(Station().JournalWriter(), nullptr);
        ASSERT_TRUE(Station().JournalWriter()->WaitWritten(20000));
    }
    std::vector<std::vector<std::string>> Journal() {
        Written();
        return Select(kJournal);
    }
    std::vector<std::string> Kinds() {
        std::vector<std::string> kinds;
        for (const auto& row : Journal()) kinds.push_back(row[0]);
        return kinds;
    }
    void Home() {
        form->SpeedButton6->click();
        ASSERT_TRUE(WaitUntil([&] { return Station().stationState.HomeOk == 1; }, 10000));
    }
    // The journal page has shown the rows it asked for.
    bool Shown() {
        return WaitUntil([&] { return !window->journal.Reading(); }, 10000);
    }
    // A row for the positioning appears once the axis has stood still.
    void WaitForRows(std::size_t count) {
        ASSERT_TRUE(WaitUntil([&] { return Journal().size() >= count; }, 15000))
            << Journal().size() << " rows";
    }
};

TEST_F(JournalTest, APositioningGivesOneRowWithTargetAndReachedAndARefusalARowOfItsOwn) {
    StartSimulator();
    MakeDatabase();
    StartWithWindow();
    Home();
    ChooseProfile(2);  // Импост KBE 70 мм, 12,25 shown as 12,2
    WaitForRows(2);
    form->Panel3->setText("1");  // below MIN_L 5
    form->Ok_Size->click();
    WaitForRows(3);

    const auto rows = Journal();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "homing");
    EXPECT_EQ(rows[1], (std::vector<std::string>{"positioned", "Импост KBE 70 мм", "12,2", "9760",
                                                 "12,2", "", rows[1][6]}));
    EXPECT_FALSE(rows[1][6].empty()) << "the station's host name";
    EXPECT_EQ(rows[2][0], "refused");
    EXPECT_EQ(rows[2][2], "1");
    EXPECT_THAT(rows[2][5], HasSubstr("Размер не соответ заданному диапазону!!!"));
}

TEST_F(JournalTest, ChangesInTheSettingsWindowAreJournaledWithOldAndNewButNeverThePassword) {
    StartSimulator();
    MakeDatabase();
    StartWithWindow();
    Open();
    window->StringGrid1->SelectRow(ParameterRow("QTY_IMPULS"));
    Answer({QStringLiteral("8000")});
    window->settings.StringGrid1DblClick();
    window->StringGrid1->SelectRow(ParameterRow("PWD"));
    Answer({QStringLiteral("Новый-пароль-77")});
    window->settings.StringGrid1DblClick();
    Answer({QStringLiteral("Импост Test"), QStringLiteral("9,5")});
    window->settings.N1Click();
    window->StringGrid2->SelectRow(ProfileRow(QStringLiteral("Импост Test")));
    Answer({QStringLiteral("Импост Test 2"), QStringLiteral("10,5")});
    window->settings.N2Click();
    window->StringGrid2->SelectRow(ProfileRow(QStringLiteral("Импост Test 2")));
    Answer({});
    window->settings.N3Click();

    const auto rows = Journal();
    std::vector<std::vector<std::string>> summary;
    for (const auto& row : rows) summary.push_back({row[0], row[1], row[2], row[5]});
    EXPECT_EQ(
        summary,
        (std::vector<std::vector<std::string>>{
            {"parameter", "", "", "QTY_IMPULS: 4000 -> 8000"},
            {"parameter", "", "", "PWD: changed"},
            {"profile new", "Импост Test", "9,5", ""},
            {"profile edit", "Импост Test 2", "10,5", "Импост Test (9,5) -> Импост Test 2 (10,5)"},
            {"profile del", "Импост Test 2", "10,5", ""},
        }));
    for (const auto& row : rows)
        for (const auto& field : row) EXPECT_THAT(field, Not(HasSubstr("Новый-пароль")));
}

// A database where the table cannot be made (here the name is taken by a view; on a server, a
// user without the right): the station says so once and goes on without a journal.
TEST_F(JournalTest, WithoutTheRightToMakeTheTableTheStationSaysSoOnceAndWorksOn) {
    StartSimulator();
    MakeDatabase();
    TakeJournalName();
    StartWithWindow();
    Home();
    ChooseProfile(2);
    ASSERT_TRUE(WaitUntil([&] { return Station().JournalWriter()->Disabled(); }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return !Errors().empty(); }, 5000));
    ChooseProfile(3);
    Serve(1500);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Errors()[0].text.startsWith("Журнал не ведётся: в базе нельзя создать его таблицу"))
        << Errors()[0].text.toStdString();
    EXPECT_EQ(WithoutPolls(Line()).back().text, "setPos10000") << "positioning goes on";
}

// The journal page of the settings window: today's rows, the positionings per profile, the CSV.
TEST_F(JournalTest, ThePageShowsTodaysRowsCountsPerProfileAndExportsTheCsv) {
    StartSimulator();
    MakeDatabase();
    StartWithWindow();
    Home();
    ChooseProfile(2);
    WaitForRows(2);
    ChooseProfile(3);
    WaitForRows(3);
    ChooseProfile(2);
    WaitForRows(4);
    Open();
    window->Tabs->setCurrentWidget(window->JournalPanel);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(window->JournalFrom->date(), QDate::currentDate());
    EXPECT_EQ(window->JournalTo->date(), QDate::currentDate());
    ASSERT_EQ(window->JournalRows->RowCount(), 5);
    EXPECT_EQ(window->JournalRows->Text(0, 2), "Обнуление");
    EXPECT_EQ(window->JournalRows->Text(1, 2), "Позиционирование");
    EXPECT_EQ(window->JournalRows->Text(1, 3), "Импост KBE 70 мм");
    EXPECT_EQ(window->JournalRows->Text(1, 4), "12,2");
    EXPECT_EQ(window->JournalRows->Text(1, 6), "12,2");
    ASSERT_EQ(window->JournalCounts->RowCount(), 3);
    EXPECT_EQ(window->JournalCounts->item(0, 0)->text(), "Импост KBE 70 мм");
    EXPECT_EQ(window->JournalCounts->item(0, 1)->text(), "2");
    EXPECT_EQ(window->JournalCounts->item(1, 0)->text(), "Импост Veka 70 мм");
    EXPECT_EQ(window->JournalCounts->item(1, 1)->text(), "1");

    // Yesterday alone holds nothing.
    window->JournalFrom->setDate(QDate::currentDate().addDays(-1));
    window->JournalTo->setDate(QDate::currentDate().addDays(-1));
    window->JournalShow->click();
    ASSERT_TRUE(Shown());
    EXPECT_EQ(window->JournalRows->RowCount(), 1);

    window->JournalFrom->setDate(QDate::currentDate());
    window->JournalTo->setDate(QDate::currentDate());
    window->JournalShow->click();
    ASSERT_TRUE(Shown());
    const QString csv = QString::fromStdString(dir_.File("journal.csv"));
    Answer({csv});
    window->JournalExport->click();
    ASSERT_TRUE(WaitUntil([&] { return !window->journal.Exporting(); }));
    ASSERT_EQ(dialogs.Of(DialogCall::kSaveFile).size(), 1u);
    EXPECT_TRUE(dialogs.Of(DialogCall::kSaveFile)[0].initial.startsWith("journal-"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("\xEF\xBB\xBF\xD0\x92\xD1\x80\xD0\xB5\xD0\xBC\xD1\x8F;"))
        << "UTF-8 with its mark, the header first";
    EXPECT_TRUE(QString::fromUtf8(lines[2]).contains(
        QStringLiteral(";Позиционирование;Импост KBE 70 мм;12,2;9760;12,2;")))
        << lines[2].toStdString();
    // The chart of the day shown: this station's lane with its three positionings, saved as a
    // picture beside the CSV.
    const TJournalChart& chart = window->JournalChart->Chart();
    ASSERT_EQ(chart.lanes.size(), 1u);
    int positionings = 0;
    for (int n : chart.lanes[0].positionings) positionings += n;
    EXPECT_EQ(positionings, 3);
    QImage picture(QString::fromStdString(dir_.File("journal.png")));
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), window->JournalChart->size());
}

// The journal of a station on a server that goes away while the operator positions.
class JournalServerTest : public OnFirebirdServer<JournalTest> {
  protected:
    // A station on the server has homed and journaled it; then the server goes.
    void HomedThenServerAway() {
        StartSimulator();
        MakeDatabase();
        StartWithWindow();
        Home();
        ASSERT_TRUE(Station().JournalWriter()->WaitWritten(10000));
        server_->Kill();
    }
};

TEST_F(JournalServerTest, TheServerAwayDelaysNoPositioningAndItsRowsFollowInOrder) {
    HomedThenServerAway();
    const std::size_t sent = WithoutPolls(Line()).size();
    ChooseProfile(0);  // 7 mm
    ASSERT_TRUE(WaitUntil([&] { return WithoutPolls(Line()).size() >= sent + 2; }, 5000))
        << "the line does not wait for the journal";
    ASSERT_TRUE(WaitUntil([&] { return Station().JournalWriter()->Held() == 1; }, 10000));
    ChooseProfile(3);  // 12,5 mm
    ASSERT_TRUE(WaitUntil([&] { return WithoutPolls(Line()).size() >= sent + 4; }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return Station().JournalWriter()->Held() == 2; }, 10000));
    EXPECT_TRUE(dialogs.Of(DialogCall::kStandardError).empty())
        << "the journal's database being away shows nothing";

    server_->Start();
    ASSERT_TRUE(Station().JournalWriter()->WaitWritten(20000));
    // The station's own connection finds the server gone once, then connects again.
    std::vector<std::vector<std::string>> rows;
    for (int attempt = 0; attempt < 3 && rows.empty(); ++attempt) {
        try {
            rows = Select(kJournal);
        } catch (const std::exception&) {
        }
    }
    std::vector<std::string> kinds;
    for (const auto& row : rows) kinds.push_back(row[0] + " " + row[2]);
    EXPECT_EQ(kinds, (std::vector<std::string>{"homing ", "positioned 7", "positioned 12,5"}));
}

// A station that ends while its server is away keeps the rows it could not write, and the next
// start that reaches the server writes them first, with the times of their events.
TEST_F(JournalServerTest, RowsMadeWhileTheServerIsAwayOutliveTheRun) {
    HomedThenServerAway();
    ChooseProfile(0);  // 7 mm
    ASSERT_TRUE(WaitUntil([&] { return Station().JournalWriter()->Held() == 1; }, 15000));
    ChooseProfile(3);  // 12,5 mm: the row of the first is complete, the second's at the end
    {
        CapturedStderr err;
        window.reset();
        form.reset();
        EXPECT_THAT(err.Text(), HasSubstr("talvo: журнал: 2 записей не попали в базу и сохранены в "));
    }
    const auto spooled = std::filesystem::directory_iterator(dir_.File("data/talvo"));
    ASSERT_NE(spooled, std::filesystem::directory_iterator()) << "a spool file";

    server_->Start();
    Serve(500);
    {
        CapturedStderr err;
        StartWithWindow();
        EXPECT_THAT(err.Text(), HasSubstr("talvo: журнал: 2 записей прошлого запуска"));
    }
    Home();
    std::vector<std::string> kinds;
    for (const auto& row : Journal()) kinds.push_back(row[0] + " " + row[2] + " " + row[5]);
    EXPECT_EQ(kinds, (std::vector<std::string>{"homing  ", "positioned 7 ", "positioned 12,5 прервано",
                                               "homing  "}));
    EXPECT_TRUE(std::filesystem::is_empty(dir_.File("data/talvo"))) << "written, then forgotten";
}

TEST_F(JournalServerTest, TwoStationsOnOneServerBothWrite) {
    StartSimulator();
    MakeDatabase();
    {
        TJournalWriter other(DatabaseLocation(), nullptr);
        TJournalRow row;
        row.Station = "OTHER-STATION";
        row.Kind = TJournalKind::kHoming;
        other.Add(row);
        ASSERT_TRUE(other.WaitWritten(10000));
    }
    StartWithWindow();
    Home();
    const auto rows = Journal();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][6], "OTHER-STATION");
    EXPECT_NE(rows[1][6], "OTHER-STATION");
    EXPECT_EQ(rows[1][0], "homing");
}

}  // namespace
