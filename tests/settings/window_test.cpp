// Opening the settings window, its grids, the context menu and its selection rules.

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QCheckBox>
#include <QSysInfo>
#include <QTest>

#include "settings_fixture.h"
#include "store/statements.h"
#include "store/table_access.h"

namespace {

// Each test starts with the settings window built but not yet opened.
class WindowTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        StartSimulator();
        MakeDatabase();
        StartWithWindow();
        ASSERT_TRUE(dialogs.calls.empty());
    }
};

TEST_F(WindowTest, BuiltHiddenAsTheStationsSecondWindow) {
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Set_Machine");
    EXPECT_EQ(window->geometry(), QRect(232, 320, 1014, 435));
    // Before any fill, StringGrid1 has 8 rows.
    EXPECT_EQ(window->StringGrid1->RowCount(), 8);
    const int widths1[] = {120, 403, 64}, widths2[] = {31, 256, 43};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(window->StringGrid1->columnWidth(c), widths1[c]);
        EXPECT_EQ(window->StringGrid2->columnWidth(c), widths2[c]);
    }
    // isVisibleTo the window checks that these buttons are hidden in the window itself, even while
    // it is closed.
    EXPECT_FALSE(window->SpeedUpdate->isVisibleTo(window.get()));
    EXPECT_FALSE(window->Speed_Goods->isVisibleTo(window.get()));
    // The profile menu's three items, and after them the profile's codes.
    ASSERT_EQ(window->PopupMenu1->actions().size(), 4);
    EXPECT_EQ(window->N1->text(), QStringLiteral("Создать"));
    EXPECT_EQ(window->N2->text(), QStringLiteral("Редактировать"));
    EXPECT_EQ(window->N3->text(), QStringLiteral("Удалить"));
    EXPECT_EQ(window->N4->text(), QStringLiteral("Коды…"));
}

TEST_F(WindowTest, ShowingFillsBothGridsWithThePasswordMasked) {
    Open();
    const TStringGrid& params = *window->StringGrid1;
    ASSERT_EQ(params.RowCount(), Station().machineParameters.ParameterRowCount + 1);
    // 17 parameters plus the header row.
    ASSERT_EQ(params.RowCount(), 18);
    EXPECT_EQ(params.horizontalHeaderItem(0)->text(), QStringLiteral("Параметр"));
    EXPECT_EQ(params.horizontalHeaderItem(1)->text(), QStringLiteral("Наименование"));
    EXPECT_EQ(params.horizontalHeaderItem(2)->text(), QStringLiteral("Значение"));
    // Rows in the order of their ids, as the database made them.
    EXPECT_EQ(params.Cell(0, 1), "ZERO");
    EXPECT_EQ(params.Cell(0, 17), "DIRECTION");
    int maxL = ParameterRow("MAX_L");
    ASSERT_GT(maxL, 0);
    EXPECT_EQ(params.item(maxL - 1, 1)->text(), QStringLiteral("Наибольшая длина фрезеровки, мм"));
    EXPECT_EQ(ParameterValue("MAX_L"), "3000");
    // The password is hidden on the screen but kept for editing.
    EXPECT_EQ(ParameterValue("PWD"), "******");
    EXPECT_EQ(params.Cell(2, ParameterRow("PWD")), "Secret");
    // The first data row is selected after filling.
    EXPECT_EQ(params.SelectedRow(), 1);

    const TStringGrid& profiles = *window->StringGrid2;
    EXPECT_EQ(profiles.horizontalHeaderItem(0)->text(), "ID");
    EXPECT_EQ(profiles.horizontalHeaderItem(1)->text(), QStringLiteral("Наименование"));
    EXPECT_EQ(profiles.horizontalHeaderItem(2)->text(), QStringLiteral("Длина"));
    auto rows = ProfileGridRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][1], QStringLiteral("Импост WDS 58 мм"));
    EXPECT_EQ(rows[0][2], "7");
    EXPECT_EQ(rows[1][2], "7,5");
    EXPECT_EQ(rows[2][2], "12,2");  // 12.25
    EXPECT_FALSE(rows[0][0].isEmpty());
    EXPECT_EQ(window->focusWidget(), window->Panel1);
}

TEST_F(WindowTest, OpeningAgainOnlyRaisesWhileHidingAndShowingRefills) {
    Open();
    // A grid text that the database does not hold tells whether the grids were filled again.
    int maxL = ParameterRow("MAX_L");
    // Markers go into MAX_L's value and the first profile's name; a refill would replace both.
    window->StringGrid1->SetCell(2, maxL, "marker", false);
    window->StringGrid2->SetCell(1, 1, "marker", false);

    // Opening while the window is shown leaves both markers, so no refill happened.
    Open();
    EXPECT_EQ(window->StringGrid1->Cell(2, maxL), "marker");
    EXPECT_EQ(window->StringGrid2->Cell(1, 1), "marker");

    // A wrong password leaves the open window as it was.
    dialogs.answers.push_back(QStringLiteral("secret"));
    form->SpeedButton5->click();
    EXPECT_EQ(dialogs.Of(DialogCall::kWarning).size(), 1u);
    EXPECT_TRUE(window->isVisible());

    window->close();
    EXPECT_FALSE(window->isVisible());
    // Opening after a close refills both grids.
    Open();
    EXPECT_EQ(window->StringGrid1->Cell(2, maxL), "3000");
    EXPECT_NE(window->StringGrid2->Cell(1, 1), "marker");
}

TEST_F(WindowTest, ClickingTheProfileGridAllowsColumnResizing) {
    Open();
    QHeaderView* header = window->StringGrid2->horizontalHeader();
    // Column resizing stays fixed until the grid is clicked.
    EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Fixed);
    QRect cell = window->StringGrid2->visualRect(window->StringGrid2->model()->index(2, 1));
    QTest::mouseClick(window->StringGrid2->viewport(), Qt::LeftButton, {}, cell.center());
    // Model row 2 is grid row 3, because the header is row 0.
    EXPECT_EQ(window->StringGrid2->SelectedRow(), 3);
    EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Interactive);
}

TEST_F(WindowTest, ARightClickOpensTheMenuAndLeavesTheSelectedProfile) {
    Open();
    window->StringGrid2->SelectRow(2);
    QRect cell = window->StringGrid2->visualRect(window->StringGrid2->model()->index(3, 1));
    // Press, the context-menu event sent by hand, then release, on model row 3 (grid row 4).
    QTest::mousePress(window->StringGrid2->viewport(), Qt::RightButton, {}, cell.center());
    QContextMenuEvent menu(QContextMenuEvent::Mouse, cell.center(),
                           window->StringGrid2->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(window->StringGrid2->viewport(), &menu);
    QTest::mouseRelease(window->StringGrid2->viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_TRUE(window->PopupMenu1->isVisible());
    window->PopupMenu1->hide();
    // The menu opens, but the selection stays on row 2.
    EXPECT_EQ(window->StringGrid2->SelectedRow(), 2);
}

TEST_F(WindowTest, ActionsDuringAStationPauseAreDropped) {
    Open();
    size_t profiles = ProfileGridRows().size();
    dialogs.calls.clear();
    bool ran = false;
    // Every settings action arrives while the homing sequence pauses on the line.
    QTimer::singleShot(40, window.get(), [&] {
        ran = Station().Busy();
        window->N1->trigger();
        window->N2->trigger();
        window->N3->trigger();
        window->StringGrid1->DblClick();
    });
    form->SpeedButton6->click();
    // The test expects the click to return only after the timer has run during the homing.
    EXPECT_TRUE(ran);
    // None of the actions opened a dialog or changed the profiles.
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(ProfileGridRows().size(), profiles);
}

// No simulator is started. Both tables are emptied through a separate connection before the
// station is built.
class EmptyTablesTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        MakeDatabase();
        TIBDatabase db;
        db.SetDatabaseName(dir_.File("MV.GDB"));
        db.Connect();
        TIBTransaction tr(db);
        TIBQuery q(db, tr);
        ChangeData(tr, q, "delete from variables", {});
        ChangeData(tr, q, "delete from goods", {});
    }
};

TEST_F(EmptyTablesTest, HeadersAloneAndEditingHasNothingToActOn) {
    StartWithWindow();  // no port named: start-up stops at the port, after the parameters
    // No parameter rows were loaded.
    EXPECT_EQ(Station().machineParameters.ParameterRowCount, 0);
    dialogs.calls.clear();
    // With no password stored, an empty answer opens the window.
    dialogs.answers.push_back(QString());  // no password stored
    form->SpeedButton5->click();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->StringGrid1->RowCount(), 1);
    EXPECT_EQ(window->StringGrid1->horizontalHeaderItem(2)->text(), QStringLiteral("Значение"));
    EXPECT_EQ(window->StringGrid2->RowCount(), 1);
    EXPECT_EQ(window->StringGrid2->horizontalHeaderItem(0)->text(), "ID");
    // SelectedRow 0 means no data row is selected.
    EXPECT_EQ(window->StringGrid1->SelectedRow(), 0);
    EXPECT_EQ(window->StringGrid2->SelectedRow(), 0);

    dialogs.calls.clear();
    // Double-click, edit and delete find no row to act on, so no dialogs appear.
    window->StringGrid1->DblClick();
    window->N2->trigger();
    window->N3->trigger();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(ListLines().empty());
}

// Full screen is this station's own setting, kept in the shared database under its name, and
// the operator window follows it at once.
TEST_F(WindowTest, FullScreenIsKeptPerStationAndTakesEffectAtOnce) {
    Open();
    EXPECT_FALSE(window->FullScreenBox->isChecked());
    EXPECT_TRUE(window->FullScreenBox->text().contains(QSysInfo::machineHostName()));
    // The click stores one station_prefs row, keyed by this host's name, with the value "1", and
    // the form switches to full screen at once.
    window->FullScreenBox->click();
    EXPECT_TRUE(form->FullScreenChosen());
    EXPECT_EQ(Select("select p.station, p.pref_value from station_prefs p where p.name = ?",
                     {"fullscreen"}),
              (std::vector<std::vector<std::string>>{
                  {QSysInfo::machineHostName().toStdString(), "1"}}));
    // A second click turns full screen off again.
    window->FullScreenBox->click();
    EXPECT_FALSE(form->FullScreenChosen());
}

}  // namespace
