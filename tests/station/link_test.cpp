// What the operator is told about the link to the controller: the test plays the controller
// on a pseudo-terminal and answers, or does not.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <cerrno>
#include <optional>

#include "store/settings_schema.h"
#include "support/pty_pair.h"
#include "support/scripted_tty.h"
#include "station/shop_palette.h"
#include "support/station_fixture.h"

namespace {

class LinkTest : public StationTest {
  protected:
    // Collects what the station wrote; answers each status request when `answer` says so.
    void Serve(int ms, bool answer) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            StationTest::Serve(20);
            const std::string written = pty.Read(4096, 1);
            written_ += written;
            if (answer && written.find("GET_ALL") != std::string::npos)
                pty.Write("<GET_ALL;getIn=00000;home_ok=1;Pos=4000;ID=T>");
        }
    }
    // The controller sends `bytes`; the station has read them on return.
    void Send(const std::string& bytes) {
        pty.Write(bytes);
        Serve(150, false);
    }
    // The port is lost, and opened again as the station does a second later.
    void LoseAndReopen() {
        Station().NoteLoss("test");
        ASSERT_TRUE(Await([&] { return !Station().ComPort.Connected(); }, 2000));
        ASSERT_TRUE(Await([&] { return Station().ComPort.Connected(); }, 5000));
        Serve(50, false);
    }
    // WaitUntil, reading what the station writes meanwhile, as a controller does.
    template <class Pred>
    bool Await(Pred done, int timeoutMs) {
        for (int waited = 0; waited < timeoutMs && !done(); waited += 20) Serve(20, false);
        return done();
    }
    size_t Count(const std::string& text) {
        size_t n = 0;
        for (size_t at = written_.find(text); at != std::string::npos;
             at = written_.find(text, at + 1))
            ++n;
        return n;
    }
    bool Greyed(QWidget* w) { return w->palette().color(QPalette::Text) == ShopColors().stale; }
    QColor Background(QWidget* w) { return w->palette().color(QPalette::Window); }
    PtyPair pty;
    std::string written_;
};

}  // namespace

TEST_F(LinkTest, APositionNotReportedForASecondOfPollingIsShownStaleUntilReportsResume) {
    ASSERT_TRUE(pty.Ok());
    MakeDatabase({{"COMPORT", pty.Path()}});
    StartStation();
    Serve(500, true);
    EXPECT_EQ(form->LinkLine->text(), "Связь с контроллером: есть");
    EXPECT_EQ(form->HomedLine->text(), "Обнуление: выполнено");
    EXPECT_EQ(form->Curr_poz->text(), "5");
    EXPECT_FALSE(Greyed(form->Curr_poz));

    Serve(700, false);
    EXPECT_FALSE(Greyed(form->Curr_poz)) << "not yet a second of silence";
    Serve(1500, false);
    EXPECT_TRUE(form->LinkLine->text().startsWith("Связь с контроллером: нет ответа "))
        << form->LinkLine->text().toStdString();
    EXPECT_TRUE(form->LinkLine->text().endsWith(" с"));
    EXPECT_EQ(form->HomedLine->text(), "Обнуление: неизвестно") << "a stale link never looks homed";
    EXPECT_TRUE(Greyed(form->Curr_poz));
    // Both lines ask for a look: amber, their text black on it.
    EXPECT_EQ(Background(form->LinkLine), ShopColors().amber);
    EXPECT_EQ(Background(form->HomedLine), ShopColors().amber);

    Serve(300, true);
    EXPECT_EQ(form->LinkLine->text(), "Связь с контроллером: есть");
    EXPECT_EQ(form->HomedLine->text(), "Обнуление: выполнено");
    EXPECT_FALSE(Greyed(form->Curr_poz));
    EXPECT_EQ(Background(form->LinkLine), ShopColors().window) << "grey when all is well";
    EXPECT_EQ(Background(form->HomedLine), ShopColors().window);
}

TEST_F(LinkTest, OnlyWhatTheControllerSaysOnThePresentConnectionCounts) {
    ASSERT_TRUE(pty.Ok());
    MakeDatabase({{"COMPORT", pty.Path()}});
    StartStation();
    // Each row starts from a report that says: not homed, position 0, controller "-".
    const std::string known = "<GET_ALL;getIn=00000;home_ok=0;Pos=0;ID=->";
    const std::string lossAndReopen;
    struct Row {
        const char* what;
        std::vector<std::string> steps;  // what the controller sends, or a loss and reopen
        std::int32_t homeOk;
        std::string id;
        std::optional<QString> position;  // none: unknown, greyed
    };
    const Row rows[] = {
        {"free text that holds home_ok=1", {"<limit; home_ok=1;ID=X>"}, 0, "-", "0"},
        {"a cut-off report, then free text",
         {"<GET_ALL;ID=CTL", "<limit; home_ok=1>"},
         0,
         "-",
         "0"},
        {"a cut-off report, a loss, then a fresh report",
         {"<GET_ALL;getIn=00000;home_ok=1;Pos=4000", lossAndReopen,
          "<GET_ALL;getIn=00000;home_ok=0;Pos=0;ID=T>"},
         0,
         "T",
         "0"},
        {"a homed report, a loss, then a controller that does not answer",
         {"<GET_ALL;getIn=00000;home_ok=1;Pos=4000;ID=T>", lossAndReopen},
         0,
         "",
         std::nullopt},
        {"a whole report after the reopen",
         {lossAndReopen, "<GET_ALL;getIn=00000;home_ok=1;Pos=4000;ID=T>"},
         1,
         "T",
         "5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Send(known);
        ASSERT_EQ(Station().stationState.ControllerId, "-");
        for (const std::string& step : row.steps) {
            if (step == lossAndReopen)
                LoseAndReopen();
            else
                Send(step);
        }
        EXPECT_EQ(Station().stationState.HomeOk, row.homeOk);
        EXPECT_EQ(Station().stationState.ControllerId, row.id);
        if (row.position) {
            EXPECT_EQ(form->Curr_poz->text(), *row.position);
            EXPECT_FALSE(Greyed(form->Curr_poz));
        } else {
            EXPECT_TRUE(Greyed(form->Curr_poz));
            EXPECT_EQ(form->HomedLine->text(), "Обнуление: неизвестно");
        }
    }
}

TEST_F(LinkTest, TheGateWritesNothingOnALinkThatIsNotLive) {
    ASSERT_TRUE(pty.Ok());
    MakeDatabase({{"COMPORT", pty.Path()}});
    StartStation();
    form->Panel3->setText("100");
    Serve(500, true);
    written_.clear();
    form->Ok_Size->click();
    Serve(100, true);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(Count("setPos80000"), 2u) << "a live, homed link positions";

    // Silent for more than a second: the last report said homed, but that is no longer known.
    Serve(1300, false);
    written_.clear();
    form->Ok_Size->click();
    Serve(100, false);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::kError);
    EXPECT_EQ(dialogs.calls[0].caption, "Error");
    EXPECT_EQ(dialogs.calls[0].text,
              "Нет связи с контроллером (нет ответа 1 с): состояние станка неизвестно. Команда "
              "setPos80000 не отправлена.");
    EXPECT_EQ(Count("setPos"), 0u);

    // Lost: the port is closed until it opens again.
    Serve(300, true);
    Station().NoteLoss("test");
    ASSERT_TRUE(Await([&] { return !Station().ComPort.Connected(); }, 2000));
    dialogs.calls.clear();
    written_.clear();
    form->Ok_Size->click();
    Serve(100, false);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Закрыт!!!");
    EXPECT_EQ(Count("setPos"), 0u);
}

TEST_F(LinkTest, AStationStartedBeforeItsAdapterConnectsOnceTheDeviceIsThere) {
    ASSERT_TRUE(pty.Ok());
    const std::string late = dir_.File("ttyLATE");
    MakeDatabase({{"COMPORT", late}});
    StartStation();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Unable to open com port (Error: 2)");
    EXPECT_EQ(form->LinkLine->text(), "Связь с контроллером: порт не открыт");
    // Nothing can go out meanwhile, homed or not.
    form->Panel3->setText("100");
    form->Ok_Size->click();
    Station().stationState.HomeOk = 1;
    form->Ok_Size->click();
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_TRUE(dialogs.calls[1].text.startsWith("Cпозиционируйте оборудование!!! "));
    EXPECT_EQ(dialogs.calls[2].text, "Закрыт!!!");
    Serve(1500, false);
    EXPECT_EQ(dialogs.calls.size(), 3u) << "the port is tried again quietly";

    ASSERT_EQ(symlink(pty.Path().c_str(), late.c_str()), 0);
    ASSERT_TRUE(Await([&] { return Station().ComPort.Connected(); }, 3000));
    Serve(300, true);
    EXPECT_EQ(written_.rfind("setZERO", 0), 0u) << "configured as at start-up: " << written_;
    EXPECT_GE(Count("GET_ALL"), 2u) << "and polled";
    EXPECT_EQ(form->LinkLine->text(), "Связь с контроллером: есть");
    EXPECT_EQ(form->HomedLine->text(), "Обнуление: выполнено");
    EXPECT_EQ(ProfileCount(), static_cast<int>(SampleProfiles().size()));
    EXPECT_EQ(dialogs.calls.size(), 3u);
}

// A device whose calls fail with ENODEV has gone, as one that fails with EIO.
TEST_F(LinkTest, ADeviceFailingWithENODEVIsLostShownOnceAndOpenedAgain) {
    auto device = RegisterScriptedTty("SCRIPTED_LINK");
    MakeDatabase({{"COMPORT", "SCRIPTED_LINK"}});
    StartStation();
    ASSERT_TRUE(dialogs.calls.empty());
    auto failWrites = [&](int error) {
        std::lock_guard lock(device->mu);
        device->writeErrno = error;
    };
    failWrites(ENODEV);
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.calls.empty(); }, 3000));
    EXPECT_TRUE(dialogs.calls[0].text.contains("WriteFile function failed (Error: 31)"))
        << dialogs.calls[0].text.toStdString();
    EXPECT_TRUE(form->LinkLine->text().startsWith("Связь с контроллером: порт потерян: "));
    // It opens and fails again, twice: still the one outage.
    Serve(2500, false);
    EXPECT_EQ(dialogs.calls.size(), 1u);
    failWrites(0);
    ASSERT_TRUE(WaitUntil(
        [&] { return form->LinkLine->text() == "Связь с контроллером: восстановлена"; }, 3000));
    EXPECT_EQ(dialogs.calls.size(), 1u);
    device->Transmit();  // the UART has sent what it held, so closing need not wait for it
}
