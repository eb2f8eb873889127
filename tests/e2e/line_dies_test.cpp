// The line dies under a running station, as when the USB adapter is pulled (the controller's
// end of the pseudo-terminal closes), and comes back on the same path, as an adapter found
// again under its stable name.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <chrono>
#include <iostream>

#include "drill_measures.h"
#include "station/shop_palette.h"
#include "support/station_fixture.h"

namespace {

class LineDiesTest : public StationTest {
  protected:
    std::string Link() { return dir_.File("ttyCTL"); }
    // Each controller writes what it receives to a log of its own.
    void StartController(const std::string& log = "line.log") {
        StartSimulator({"--link", Link(), "--log", dir_.File(log)});
    }
    bool Greyed(QWidget* w) { return w->palette().color(QPalette::Text) == ShopColors().stale; }
};

TEST_F(LineDiesTest, TheLossIsShownOnceThePortIsReopenedAndTheLineConfiguredAgain) {
    StartController();
    MakeDatabase({{"COMPORT", Link()}});
    StartStation();
    ASSERT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(form->LinkLine->text(), "Связь с контроллером: есть");
    form->SpeedButton6->click();  // homed, so a positioning would reach the line
    ASSERT_TRUE(WaitUntil([&] { return Station().stationState.HomeOk == 1; }, 10000));
    EXPECT_EQ(form->HomedLine->text(), "Обнуление: выполнено");

    sim->Stop();  // ctlsim's end of the line closes with it
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.calls.empty(); }, 10000))
        << "the dead line was never reported";

    // The operator sees it once, however long the line stays dead; the station reopens the
    // port every second meanwhile, without spinning.
    const double cpuBefore = CpuSeconds();
    const std::uint64_t wallBefore = NowMs();
    Serve(3000);
    const double cpuShare = (CpuSeconds() - cpuBefore) / ((NowMs() - wallBefore) / 1000.0);
    EXPECT_LT(cpuShare, 0.25) << "CPU share while the line is dead";
    std::cout << "CPU while the port is lost: " << cpuShare * 100 << " % of a core\n";
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::kStandardError);
    EXPECT_TRUE(
        dialogs.calls[0].text.startsWith(QString::fromStdString("Порт " + Link() + " потерян: ")))
        << dialogs.calls[0].text.toStdString();
    EXPECT_TRUE(form->LinkLine->text().startsWith("Связь с контроллером: порт потерян: "))
        << form->LinkLine->text().toStdString();
    EXPECT_EQ(form->HomedLine->text(), "Обнуление: неизвестно") << "a lost link never looks homed";
    EXPECT_TRUE(Greyed(form->Curr_poz)) << "the position shown is not live";

    // The window still works; a positioning finds the port closed and nothing is queued.
    form->SpeedButton3->click();
    EXPECT_EQ(form->Panel3->text(), "1");
    dialogs.calls.clear();
    ChooseProfile(2);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::kMessage);
    EXPECT_EQ(dialogs.calls[0].text, "Закрыт!!!");
    EXPECT_FALSE(Station().Busy());

    // The controller comes back on the same path: the station opens it again, configures the
    // line as at start-up and polls; the machine counts as not homed until it says otherwise.
    dialogs.calls.clear();
    StartController("back.log");
    auto back = [&] { return CommandsOnLine(dir_.File("back.log")); };
    ASSERT_TRUE(WaitUntil([&] { return back().size() >= 11; }, 10000))
        << "the port was not opened again";
    const std::vector<LogLine> line = back();
    const std::vector<std::string> configuration = {"setZERO",   "setSpeed",  "setAccel",
                                                    "setjitter", "EncDis",    "EndstT",
                                                    "ACC_BAL",   "DIRECTION", "GET_ALL"};
    for (std::size_t i = 0; i < configuration.size(); ++i)
        EXPECT_TRUE(line[i].text.starts_with(configuration[i])) << i << ": " << line[i].text;
    EXPECT_EQ(line[configuration.size()].text, "GET_ALL") << "the poll goes on";
    // ctlsim stamps from its own start, which is when the line came back.
    std::cout << "controller back -> first poll after " << line[configuration.size()].ms << " ms\n";
    ASSERT_TRUE(WaitUntil([&] { return form->LinkLine->text() == "Связь с контроллером: есть"; }));
    EXPECT_EQ(Station().stationState.HomeOk, 0);
    EXPECT_EQ(form->HomedLine->text(), "Обнуление: не выполнено");
    EXPECT_FALSE(Greyed(form->Curr_poz));
    EXPECT_TRUE(dialogs.calls.empty()) << "coming back is shown on the link line, not in a box";

    const auto closeStart = std::chrono::steady_clock::now();
    form.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closeStart, std::chrono::seconds(3));
}

TEST_F(LineDiesTest, ALineLostDuringStartUpIsConfiguredAndTheProfilesListedOnceItIsBack) {
    StartController();
    MakeDatabase({{"COMPORT", Link()}});
    // The controller goes while the start-up sequence is on the line.
    QTimer::singleShot(250, [&] { sim->Stop(); });
    StartStation();
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.calls.empty(); }, 10000));
    EXPECT_TRUE(dialogs.calls[0].text.startsWith("Порт ")) << dialogs.calls[0].text.toStdString();
    EXPECT_EQ(form->ListBox1->count(), 0);

    StartController("back.log");
    ASSERT_TRUE(
        WaitUntil([&] { return form->LinkLine->text() == "Связь с контроллером: есть"; }, 10000));
    EXPECT_GT(form->ListBox1->count(), 0) << "the profiles come with the line";
    EXPECT_EQ(dialogs.calls.size(), 1u);
}

}  // namespace
