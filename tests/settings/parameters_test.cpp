// Editing a parameter from the grid and the reload into the running station.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "settings_fixture.h"
#include "support/captured_stderr.h"
#include "store/statements.h"
#include "store/table_access.h"

namespace {

// Each test starts from the simulator on the line and a database whose ZERO row holds "12.5" and
// whose ENC_TYPE row is empty. The station is started with its settings window and opened with the
// password. The comma and empty-value tests below rely on these two seeded values.
class ParametersTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // The simulator and the database must exist before StartWithWindow builds the station on
        // them.
        StartSimulator();
        MakeDatabase({{"ZERO", "12.5"}, {"ENC_TYPE", ""}});
        StartWithWindow();
        // Start-up itself must ask nothing, or the counts below would include its dialogs.
        ASSERT_TRUE(dialogs.calls.empty());
        Open();
        // Open answered the password query; clearing it leaves each test counting only its own
        // dialogs.
        dialogs.calls.clear();
    }
    // Selects the key's row and double-clicks its value, as the operator would.
    void Edit(const std::string& key, std::vector<std::optional<QString>> answers) {
        // Answer replaces the queue and clears the recorded calls, so Queries() afterwards holds
        // only this edit's text boxes.
        Answer(std::move(answers));
        int row = ParameterRow(key);
        // ParameterRow gives 0 for an unknown key; stopping here keeps the click off a row that
        // does not exist.
        ASSERT_GT(row, 0) << key;
        TStringGrid& grid = *window->StringGrid1;
        // Grid rows count the header as row 0, while model indexes start at the first data row,
        // hence row - 1; column 2 is the value column.
        QRect cell = grid.visualRect(grid.model()->index(row - 1, 2));
        // The single click selects the row first, because the edit acts on the selected row (the
        // header test below shows this).
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    }
    std::vector<DialogCall> Queries() const { return dialogs.Of(DialogCall::kQuery); }
};

TEST_F(ParametersTest, TheTextBoxShowsTheRowAndANewValueIsStoredAndReloaded) {
    Edit("QTY_IMPULS", {QStringLiteral("8000")});
    ASSERT_EQ(Queries().size(), 1u);
    EXPECT_EQ(Queries()[0].caption, QStringLiteral("Изменить параметр QTY_IMPULS"));
    EXPECT_EQ(Queries()[0].text, QStringLiteral("Число импульсов на 5 мм хода оси"));
    EXPECT_EQ(Queries()[0].initial, "4000");
    EXPECT_FALSE(Queries()[0].masked);
    // A single recorded call means a successful change shows no information or error box after the
    // text box.
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(StoredValue("QTY_IMPULS"), "8000");
    // The station's own value changed, so the reload read the new row back.
    EXPECT_EQ(Station().machineParameters.QTY_IMPULS, 8000);
    EXPECT_EQ(ParameterValue("QTY_IMPULS"), "8000");
    // All 17 parameter rows were read, so the reload ran to the end.
    EXPECT_EQ(Station().machineParameters.ParameterRowCount, 17);
}

// The header's double click carries no row of its own, so the edit goes to the row selected
// beforehand.
TEST_F(ParametersTest, ADoubleClickOnTheHeaderEditsTheSelectedRow) {
    window->StringGrid1->SelectRow(ParameterRow("MAX_L"));
    Answer({QStringLiteral("2500")});
    QHeaderView* header = window->StringGrid1->horizontalHeader();
    // A point 10 pixels into section 1, at half the header's height.
    QPoint inHeader(header->sectionPosition(1) + 10, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, inHeader);
    ASSERT_EQ(Queries().size(), 1u);
    EXPECT_EQ(Queries()[0].caption, QStringLiteral("Изменить параметр MAX_L"));
    EXPECT_EQ(StoredValue("MAX_L"), "2500");
    // MAX_L is held by the station as text, not as a number.
    EXPECT_EQ(Station().machineParameters.MAX_L, "2500");
}

TEST_F(ParametersTest, AnEmptyAnswerAsksAgainAndAnUnchangedOneChangesNothing) {
    // The reload would put the stored scale back: an untouched wrong value shows none ran.
    Station().machineParameters.QTY_IMPULS = 1;
    // Two empty answers are asked again; the third, 3000, equals the shown value, so nothing is
    // written and no reload runs.
    Edit("MAX_L", {QString(), QString(), QStringLiteral("3000")});
    EXPECT_EQ(Queries().size(), 3u);
    // Each repeat starts from the shown value, not from the empty answer.
    for (const auto& q : Queries()) EXPECT_EQ(q.initial, "3000");
    ASSERT_EQ(dialogs.Of(DialogCall::kInformation).size(), 1u);
    EXPECT_EQ(dialogs.Of(DialogCall::kInformation)[0].text, QStringLiteral("Ничего не меняем"));
    EXPECT_EQ(Station().machineParameters.QTY_IMPULS, 1);

    // Cancel gives back the value shown: the same message, nothing written.
    Edit("MAX_L", {std::nullopt});
    // Answer cleared the earlier calls, so this single message belongs to the cancelled edit.
    EXPECT_EQ(dialogs.Of(DialogCall::kInformation).size(), 1u);
    EXPECT_EQ(Station().machineParameters.QTY_IMPULS, 1);
}

TEST_F(ParametersTest, AnEmptyValueCannotBeConfirmedEmptyButCancelLeavesIt) {
    // Cancel on an empty value would be asked again forever; it leaves the value alone.
    Edit("ENC_TYPE", {std::nullopt});
    // One query only: the cancel is not met with a repeat.
    EXPECT_EQ(Queries().size(), 1u);
    EXPECT_EQ(StoredValue("ENC_TYPE"), "");
    EXPECT_TRUE(dialogs.Of(DialogCall::kInformation).empty());

    // Empty answers are asked again until a non-empty one, "2", is given: three queries in all.
    Edit("ENC_TYPE", {QString(), QString(), QStringLiteral("2")});
    EXPECT_EQ(Queries().size(), 3u);
    EXPECT_EQ(StoredValue("ENC_TYPE"), "2");
    // The reload carries the new text into the station.
    EXPECT_EQ(Station().machineParameters.ENC_TYPE, "2");
}

// One typed value: the parameter, the text entered in the box, and the text expected in the
// database and the grid.
struct TypedCase {
    const char* key;
    const char* typed;
    const char* stored;
};

// ZERO is read as a floating value, so its comma becomes a point. COMPORT and EncDis are kept as
// text, so theirs stay.
TEST_F(ParametersTest, CommasBecomePointsInNumbersOnly) {
    const TypedCase cases[] = {
        {"ZERO", "12,5", "12.5"},  // the grid shows 12.5: the texts differ, so it is written
        {"COMPORT", "a,b,c", "a,b,c"},
        {"EncDis", "1,0", "1,0"},
    };
    for (const auto& c : cases) {
        // Before every case the scale is set wrong; a reload puts 4000 back, which proves it ran.
        Station().machineParameters.QTY_IMPULS = 1;
        Edit(c.key, {QString::fromUtf8(c.typed)});
        // ZERO's "12,5" becomes "12.5", the stored text, yet it is still written: no "nothing
        // changes" box appears.
        EXPECT_TRUE(dialogs.Of(DialogCall::kInformation).empty()) << c.key;
        EXPECT_TRUE(Errors().empty()) << c.key;
        EXPECT_EQ(StoredValue(c.key), c.stored) << c.key;
        EXPECT_EQ(ParameterValue(c.key), c.stored) << c.key;
        EXPECT_EQ(Station().machineParameters.QTY_IMPULS, 4000) << c.key << ": no reload";
    }
    // The reload parses ZERO as a long double.
    EXPECT_EQ(Station().machineParameters.ZERO, 12.5L);
    // EncDis reaches the station as text with its comma.
    EXPECT_EQ(Station().machineParameters.EncDis, "1,0");
}

// The password text box is masked but starts from the real password. The comma is kept because the
// password is not a number. The grid shows six asterisks in place of the value.
TEST_F(ParametersTest, ThePasswordIsEditedMaskedStoredAsTypedAndAskedForAtTheNextOpening) {
    Edit("PWD", {QStringLiteral("new,pass")});
    ASSERT_EQ(Queries().size(), 1u);
    EXPECT_TRUE(Queries()[0].masked);
    EXPECT_EQ(Queries()[0].initial, "Secret");
    EXPECT_EQ(StoredValue("PWD"), "new,pass");
    EXPECT_EQ(ParameterValue("PWD"), "******");

    // With the window closed, the old password and the comma-to-point variant are both refused,
    // and the window stays hidden.
    window->close();
    for (const char* typed : {"Secret", "new.pass"}) {
        dialogs.answers = {QString::fromUtf8(typed)};
        form->SpeedButton5->click();
        EXPECT_FALSE(window->isVisible()) << typed;
    }
    // Only the exact text typed opens the window.
    dialogs.answers = {QStringLiteral("new,pass")};
    form->SpeedButton5->click();
    EXPECT_TRUE(window->isVisible());
}

// One refused value: the parameter, the text typed, and the error text expected.
struct RefusalCase {
    const char* key;
    const char* typed;
    const char* message;
};

// Refusals come from the same checks the reload makes. "1,5" gets its point before the integer
// check, so the message quotes "1.5". QTY_IMPULS may not be 0, and MIN_L may not exceed the stored
// MAX_L of 3000.
TEST_F(ParametersTest, AValueTheStationCouldNotReadIsRefusedAndNothingIsWritten) {
    const RefusalCase cases[] = {
        {"QTY_IMPULS", "abc", "'abc' is not a valid integer value."},
        {"MIN_L", "1,5", "'1.5' is not a valid integer value."},
        {"ZERO", "12,5x", "'12,5x' is not a valid floating point value."},
        {"QTY_IMPULS", "0", "QTY_IMPULS не может быть равен 0."},
        {"MIN_L", "3500", "MIN_L (3500) не может быть больше MAX_L (3000)"},
    };
    for (const auto& c : cases) {
        // The database text and the shown text are taken before the edit, to show that neither
        // moved.
        const std::string stored = StoredValue(c.key);
        const QString shown = ParameterValue(c.key);
        // The reload would put the stored scale back: an untouched wrong value shows none ran.
        Station().machineParameters.QTY_IMPULS = 1;
        Edit(c.key, {QString::fromUtf8(c.typed)});
        // ASSERT, since Errors()[0] is read next.
        ASSERT_EQ(Errors().size(), 1u) << c.key << " = " << c.typed;
        EXPECT_EQ(Errors()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(StoredValue(c.key), stored) << c.key << " = " << c.typed;
        EXPECT_EQ(ParameterValue(c.key), shown) << c.key << " = " << c.typed;
        EXPECT_EQ(Station().machineParameters.QTY_IMPULS, 1) << c.key << " = " << c.typed;
    }
}

// kUpdateParameter writes "abc" into the QTY_IMPULS row directly, outside the grid's checks.
TEST_F(ParametersTest, AValueStoredByAnotherClientStillStopsTheReloadAndLeavesTheGrid) {
    ChangeData(Station().IBTransaction1, Station().IBQuery1, kUpdateParameter,
               {"abc", "QTY_IMPULS"});
    // A valid MAX_L edit is written, and its reload then fails on the QTY_IMPULS row.
    Edit("MAX_L", {QStringLiteral("2500")});
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].text, "'abc' is not a valid integer value.");
    // The change itself is committed; the load stopped at the other row.
    EXPECT_EQ(StoredValue("MAX_L"), "2500");
    // QTY_IMPULS keeps its old 4000, and fewer than 17 rows were read, so the load stopped
    // partway.
    EXPECT_EQ(Station().machineParameters.QTY_IMPULS, 4000);
    EXPECT_LT(Station().machineParameters.ParameterRowCount, 17);
    // The grid is not refilled after a failed reload, so it still shows the old 3000.
    EXPECT_EQ(ParameterValue("MAX_L"), "3000");

    // Writing a readable QTY_IMPULS lets the next reload finish. It also brings in the MAX_L of
    // 2500 stored earlier.
    Edit("QTY_IMPULS", {QStringLiteral("5000")});
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Station().machineParameters.QTY_IMPULS, 5000);
    EXPECT_EQ(Station().machineParameters.MAX_L, "2500");
    EXPECT_EQ(Station().machineParameters.ParameterRowCount, 17);
}

TEST_F(ParametersTest, TextTheCodePageCannotHoldIsRefusedAndNothingIsWritten) {
    Station().machineParameters.QTY_IMPULS = 1;
    // 日 is not in Windows-1251, so the text is refused before anything is written.
    Edit("COMPORT", {QStringLiteral("COM日")});
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(
        Errors()[0].text,
        QStringLiteral("Текст «COM日» не сохранён: знака «日» нет в кодировке Windows-1251."));
    // The stored port is still the simulator's device.
    EXPECT_EQ(StoredValue("COMPORT"), sim->device());
    // The scale stays at its wrong 1, so no reload ran.
    EXPECT_EQ(Station().machineParameters.QTY_IMPULS, 1);
}

// A password the code page cannot hold is refused without a trace of what was typed: not in
// the box, not on standard error.
TEST_F(ParametersTest, ARefusedPasswordIsNeverQuoted) {
    // Standard error is captured for the length of the edit.
    CapturedStderr err;
    Edit("PWD", {QStringLiteral("Straße-99")});
    // The capture is read right after the edit, before later output can mix in.
    const std::string printed = err.Text();
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].text, QStringLiteral("Пароль не сохранён: в нём есть знак, которого нет "
                                               "в кодировке Windows-1251."));
    // The whole password, a prefix, the unconvertible ß and the suffix are each searched for, in
    // the box and in the captured output.
    for (const char* trace : {"Straße", "Stra", "ß", "-99"}) {
        EXPECT_FALSE(Errors()[0].text.contains(QString::fromUtf8(trace))) << trace;
        EXPECT_EQ(printed.find(trace), std::string::npos) << trace << " in: " << printed;
    }
    // The refusal itself does reach standard error, without the password.
    EXPECT_NE(printed.find("Пароль не сохранён"), std::string::npos) << printed;
    // The stored password stays the one set by the database.
    EXPECT_EQ(StoredValue("PWD"), "Secret");
}

TEST_F(ParametersTest, NewBoundsTakeEffectAtOnceButTheWorkingSpeedOnlyAtRestart) {
    // SpeedButton6 starts homing; positioning is tried only after HomeOk is set.
    form->SpeedButton6->click();
    ASSERT_TRUE(WaitUntil([&] { return Station().stationState.HomeOk == 1; }));
    Edit("MAX_L", {QStringLiteral("500")});
    // SpeedDefault is stored and shown, but the station keeps 20000 until a restart.
    Edit("SpeedDefault", {QStringLiteral("33333")});
    EXPECT_EQ(ParameterValue("SpeedDefault"), "33333");
    EXPECT_EQ(Station().machineParameters.SpeedDefault, "20000");
    dialogs.calls.clear();

    // The first positioning after homing sends the working set, refused length or not.
    size_t before = WithoutPolls(Line()).size();
    // 1000 mm is over the new 500 mm bound, so the range message appears. It names 5 to 500.
    form->Panel3->setText("1000");
    form->Ok_Size->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Размер не соответ заданному диапазону!!!\r\n"
                                                    "ДИАПАЗОН РАБОТЫ от 5 до 500 мм"));
    ASSERT_TRUE(WaitUntil([&] { return WithoutPolls(Line()).size() >= before + 4; }));
    // The working set still goes out first, with the old speed of 20000.
    EXPECT_EQ(WithoutPolls(Line())[before].text, "setSpeed20000");

    before = WithoutPolls(Line()).size();
    // 100 mm lies inside 5–500 and is sent. With QTY_IMPULS 4000 per 5 mm, that is 800 per mm, and
    // 100 × 800 = 80000.
    form->Panel3->setText("100");
    form->Ok_Size->click();
    ASSERT_TRUE(WaitUntil([&] { return WithoutPolls(Line()).size() >= before + 2; }));
    EXPECT_EQ(WithoutPolls(Line()).back().text, "setPos80000");
    // Still only the range message: the accepted size added no dialog.
    EXPECT_EQ(dialogs.calls.size(), 1u);
}

}  // namespace
