// The gate every positioning command passes through.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "support/station_fixture.h"

namespace {

const QString kNotHomed = QStringLiteral("Cпозиционируйте оборудование!!! ");

std::vector<std::string> Texts(const std::vector<LogLine>& log, size_t from = 0) {
    std::vector<std::string> out;
    for (size_t i = from; i < log.size(); ++i) out.push_back(log[i].text);
    return out;
}

class GateTest : public StationTest {
  protected:
    void SetUp() override {
        StationTest::SetUp();
        StartSimulator();
        MakeDatabase({{"MIN_L", "10"}});
        StartStation();
        ASSERT_TRUE(dialogs.calls.empty());
    }
    size_t Sent() { return WithoutPolls(Line()).size(); }
    // The commands sent since `before`, once `count` of them are in the log (the simulator logs
    // a command when the silence after it has shown where it ends).
    std::vector<std::string> SentSince(size_t before, size_t count) {
        WaitUntil([&] { return Sent() >= before + count; }, 2000);
        return Texts(WithoutPolls(Line()), before);
    }
    void Choose(int row) { ChooseProfile(row); }
};

TEST_F(GateTest, NotHomedRefusesWithTheCommandAndWritesNothing) {
    size_t before = Sent();
    Choose(0);  // 7 mm
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::kError);
    EXPECT_EQ(dialogs.calls[0].caption, "Error");
    EXPECT_EQ(dialogs.calls[0].text, kNotHomed + "setPos5600");
    EXPECT_EQ(form->Panel2->text(), "7");
    EXPECT_EQ(form->Panel3->text(), "7");
    Serve(250);
    EXPECT_EQ(Sent(), before);
    EXPECT_TRUE(Station().InputSensor.isActive());
}

TEST_F(GateTest, AfterHomingTheWorkingSetGoesOutOnceThenTwoCopies) {
    form->SpeedButton6->click();
    EXPECT_EQ(Station().stationState.HomingRequested, 1);
    auto homing = Texts(WithoutPolls(Line()), 9 - 1);
    const std::vector<std::string> homingExpected = {
        "setZERO0", "setSpeed5000", "setAccel50000", "setSpeed5000", "setAccel50000", "setjitter10",
        "EncDis0",  "EndstT0",      "ACC_BAL0",      "DIRECTION0",   "goHOME"};
    EXPECT_EQ(homing, homingExpected);
    ASSERT_TRUE(WaitUntil([&] { return Station().stationState.HomeOk == 1; }));

    size_t before = WithoutPolls(Line()).size();
    Choose(2);  // 12.25 mm, shown as 12,2
    for (const auto& c : dialogs.calls) ADD_FAILURE() << c.text.toStdString();
    EXPECT_EQ(Station().stationState.HomingRequested, 0);
    EXPECT_EQ(SentSince(before, 6),
              (std::vector<std::string>{"setSpeed20000", "setAccel50000", "setjitter10", "ACC_BAL0",
                                        "setPos9760", "setPos9760"}));
    auto sent = WithoutPolls(Line());
    ASSERT_GE(sent.size(), 2u);
    // The simulator stamps arrivals; its wake-up may lag a little behind the line.
    EXPECT_GE(sent[sent.size() - 1].ms - sent[sent.size() - 2].ms, 80u);

    before = sent.size();
    Choose(3);  // 12.5 mm, no working set this time
    EXPECT_EQ(SentSince(before, 2), (std::vector<std::string>{"setPos10000", "setPos10000"}));
    // The machine moves there and reports it.
    EXPECT_TRUE(WaitUntil([&] { return form->Curr_poz->text() == "12,5"; }));
}

TEST_F(GateTest, ArrowKeysChooseEveryLinePassedOverFromTheFirstAndFocusChoosesNothing) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TProfileList* list = form->ListBox1;
    list->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Taking the focus put the focus frame on the first line but selected and chose nothing.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->SelectedRow(), -1);
    EXPECT_TRUE(dialogs.calls.empty());
    for (int i = 0; i < 3; ++i) QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[0].text, kNotHomed + "setPos5600");  // 7 mm, the first line
    EXPECT_EQ(dialogs.calls[1].text, kNotHomed + "setPos6000");  // 7,5 mm
    EXPECT_EQ(dialogs.calls[2].text, kNotHomed + "setPos9760");  // 12,2 mm
    EXPECT_EQ(list->SelectedRow(), 2);
}

TEST_F(GateTest, OnlyASelectedLineIsChosen) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TProfileList* list = form->ListBox1;
    const QPoint line1 = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line1);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, kNotHomed + "setPos6000");
    // Ctrl+click on the chosen line deselects it: the line stays current, nothing is chosen.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, line1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->SelectedRow(), -1);
    EXPECT_EQ(dialogs.calls.size(), 1u);
    // A plain click chooses it again.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line1);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].text, kNotHomed + "setPos6000");
}

struct RangeCase {
    const char* panel3;
    bool sent;
};

TEST_F(GateTest, RangeBoundsAreInsideAndTheMessageNamesThem) {
    Station().stationState.HomeOk = 1;
    const RangeCase cases[] = {{"10", true}, {"3000", true}, {"9,9", false}, {"3000,1", false}};
    for (const auto& c : cases) {
        dialogs.calls.clear();
        size_t before = Sent();
        form->Panel3->setText(c.panel3);
        form->Ok_Size->click();
        if (c.sent) {
            EXPECT_TRUE(dialogs.calls.empty()) << c.panel3;
            EXPECT_EQ(SentSince(before, 2).size(), 2u) << c.panel3;
        } else {
            ASSERT_EQ(dialogs.calls.size(), 1u) << c.panel3;
            EXPECT_EQ(dialogs.calls[0].caption, "Error");
            EXPECT_EQ(dialogs.calls[0].text,
                      QStringLiteral("Размер не соответ заданному диапазону!!!\r\n"
                                     "ДИАПАЗОН РАБОТЫ от 10 до 3000 мм"));
            EXPECT_EQ(Sent(), before) << c.panel3;
        }
    }
}

// The whole unit count is checked: at 400000 units per mm, 30000 mm is twelve thousand million
// units, whose first ten characters would read as 3000 mm.
TEST_F(StationTest, TheRangeCheckReadsTheWholeUnitCount) {
    StartSimulator();
    MakeDatabase({{"QTY_IMPULS", "2000000"}, {"MIN_L", "10"}, {"MAX_L", "3000"}});
    StartStation();
    const struct {
        const char* panel3;
        const char* sent;  // nullptr: refused with the range message
    } cases[] = {
        {"3000", "setPos1200000000"}, {"30000", nullptr},  // 12000000000 units
        {"-6000", nullptr},                                // -2400000000 units, beyond 32 bits
        {"5368,71", nullptr},                              // 2147484000 units, just beyond
        {"1000000000000", nullptr},                        // 4E17 units
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel3);
        dialogs.calls.clear();
        const size_t before = WithoutPolls(Line()).size();
        Station().stationState.HomeOk = 1;
        form->Panel3->setText(c.panel3);
        form->Ok_Size->click();
        if (c.sent) {
            EXPECT_TRUE(dialogs.calls.empty());
            ASSERT_TRUE(WaitUntil([&] { return WithoutPolls(Line()).size() >= before + 2; }));
            EXPECT_EQ(WithoutPolls(Line())[before].text, c.sent);
        } else {
            ASSERT_EQ(dialogs.calls.size(), 1u);
            EXPECT_EQ(dialogs.calls[0].text,
                      QStringLiteral("Размер не соответ заданному диапазону!!!\r\n"
                                     "ДИАПАЗОН РАБОТЫ от 10 до 3000 мм"));
            Serve(150);
            EXPECT_EQ(WithoutPolls(Line()).size(), before);
        }
    }
}

TEST_F(GateTest, ClosedPortSaysSoAndWritesNothing) {
    Station().stationState.HomeOk = 1;
    Station().SendCommand("setPos8000", /*portOpen=*/false);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::kMessage);
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Закрыт!!!"));
    EXPECT_TRUE(Station().InputSensor.isActive());
}

TEST_F(GateTest, BadRangeBoundIsAConversionErrorAndThePollComesBack) {
    Station().stationState.HomeOk = 1;
    Station().machineParameters.MAX_L = "3000mm";
    form->Panel3->setText("100");
    form->Ok_Size->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::kStandardError);
    EXPECT_EQ(dialogs.calls[0].text, "'3000mm' is not a valid integer value.");
    EXPECT_TRUE(Station().InputSensor.isActive());
}

TEST_F(GateTest, ClicksDuringAPauseAreDropped) {
    Station().stationState.HomeOk = 1;
    form->Panel3->setText("100");
    size_t before = Sent();
    // A second OK and a profile choice arrive while the first command's pause runs.
    QTimer::singleShot(40, form.get(), [&] {
        form->Ok_Size->click();
        Choose(2);
    });
    form->Ok_Size->click();
    EXPECT_EQ(SentSince(before, 2).size(), 2u);
    Serve(100);
    EXPECT_EQ(Sent(), before + 2);
    EXPECT_TRUE(dialogs.calls.empty());
}

}  // namespace
