// The operator's controls: nudges, OK, the password, homing, exit.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "support/station_fixture.h"

namespace {

// Each test runs against a simulator, a fresh database and a started station, in that order.
class ControlsTest : public StationTest {
  protected:
    void SetUp() override {
        StationTest::SetUp();
        StartSimulator();
        MakeDatabase();
        StartStation();
        // Settings starts hidden, so isVisible afterwards shows only what the password button did.
        settings.hide();
        form->SetSettingsWindow(&settings);
    }
    QWidget settings;
};

TEST_F(ControlsTest, NudgesChangeTheTargetAndSendNothing) {
    // Polls are left out, so the count changes only when a real command is sent.
    size_t before = WithoutPolls(Line()).size();
    form->SpeedButton1->click();  // -0.5 from "0000"
    EXPECT_EQ(form->Panel3->text(), "-0,5");
    // Two presses of SpeedButton4 and one of SpeedButton2 cancel out and leave -0,5. SpeedButton3
    // then adds 1.0, giving 0,5.
    form->SpeedButton4->click();
    form->SpeedButton4->click();
    form->SpeedButton2->click();
    EXPECT_EQ(form->Panel3->text(), "-0,5");
    form->SpeedButton3->click();
    EXPECT_EQ(form->Panel3->text(), "0,5");
    EXPECT_EQ(WithoutPolls(Line()).size(), before);

    // Text that is not a number makes a nudge raise exactly one dialog, which quotes that text.
    form->Panel3->setText("abc");
    form->SpeedButton3->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "'abc' is not a valid floating point value.");
}

TEST_F(ControlsTest, OkSendsTheTarget) {
    // HomeOk is set directly so that the gate lets the target through without homing first.
    Station().stationState.HomeOk = 1;
    form->Panel3->setText("1000");
    size_t before = WithoutPolls(Line()).size();
    form->Ok_Size->click();
    // The target goes out twice. It waits for two new commands and then asserts the count, so a
    // timeout fails the test instead of reading out of range.
    WaitUntil([&] { return WithoutPolls(Line()).size() >= before + 2; });
    auto sent = WithoutPolls(Line());
    ASSERT_GE(sent.size(), 2u);
    // 1000 mm becomes setPos800000, that is 800 units per mm, in both copies.
    EXPECT_EQ(sent.back().text, "setPos800000");
    EXPECT_EQ(sent[sent.size() - 2].text, "setPos800000");
}

TEST_F(ControlsTest, SettingsOpenOnlyWithTheExactPassword) {
    // The answers are consumed one per click: the wrong case, a cancel, then the exact password.
    // The check is case-sensitive.
    dialogs.answers = {QString("secret"), std::nullopt, QString("Secret")};
    form->SpeedButton5->click();
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::kQuery);
    EXPECT_EQ(dialogs.calls[0].caption, QStringLiteral("Ввод пароля"));
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Пароль"));
    EXPECT_TRUE(dialogs.calls[0].masked);
    EXPECT_EQ(dialogs.calls[1].kind, DialogCall::kWarning);
    EXPECT_EQ(dialogs.calls[1].caption, "Warning");
    EXPECT_EQ(dialogs.calls[1].text, QStringLiteral("Не вырный пароль!"));
    EXPECT_FALSE(settings.isVisible());

    // A cancel asks once and shows no warning.
    form->SpeedButton5->click();  // cancelled
    EXPECT_EQ(dialogs.calls.size(), 3u);
    EXPECT_FALSE(settings.isVisible());

    form->SpeedButton5->click();
    EXPECT_EQ(dialogs.calls.size(), 4u);
    EXPECT_TRUE(settings.isVisible());
}

TEST_F(ControlsTest, HomingTwiceSendsTheSequenceTwice) {
    form->SpeedButton6->click();
    form->SpeedButton6->click();
    // The flag stays 1 after a second request, but the sequence is still sent twice. The input
    // poll is active again afterwards.
    EXPECT_EQ(Station().stationState.HomingRequested, 1);
    int homes = 0;
    for (const auto& l : Line()) homes += l.text == "goHOME";
    EXPECT_EQ(homes, 2);
    EXPECT_TRUE(Station().InputSensor.isActive());
}

TEST_F(ControlsTest, HomingOnAClosedPortFailsWithThePortError) {
    Station().ComPort.ClosePort();
    form->SpeedButton6->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    // A failed homing leaves HomingRequested at 0.
    EXPECT_EQ(dialogs.calls[0].text.left(13), "Port Not Open");
    EXPECT_EQ(Station().stationState.HomingRequested, 0);
}

TEST_F(ControlsTest, ExitClosesTheWindowAndAStopRequestWaitsForTheSequence) {
    form->show();
    // The close request fires 50 ms into homing. The window closes, but only after the one goHOME
    // sequence has finished.
    QTimer::singleShot(50, form.get(), [&] { Station().RequestClose(); });
    form->SpeedButton6->click();  // the request arrives during the homing pauses
    EXPECT_FALSE(form->isVisible());
    int homes = 0;
    for (const auto& l : Line()) homes += l.text == "goHOME";
    EXPECT_EQ(homes, 1);  // the sequence ran to its end first

    form->show();
    // SpeedButton7 closes the window straight away.
    form->SpeedButton7->click();
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
