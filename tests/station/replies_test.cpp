// The status poll's replies and the controller's other messages.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "support/station_fixture.h"

namespace {

// The handler without a database; packets come either straight to the handler or over a
// pseudo-terminal through the port, its event thread and the framer.
class RepliesTest : public StationTest {
  protected:
    void SetUp() override {
        StationTest::SetUp();
        form = std::make_unique<TForm1>(&dialogs);
        Station().machineParameters.QTY_IMPULS = 4000;
    }
    void TearDown() override {
        StationTest::TearDown();
        if (master_ >= 0) close(master_);
    }
    void OpenLine() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        Station().ComPort.SetPort(ptsname(master_));
        Station().ComPort.OpenPort();
    }
    // Writes the packet on the line and serves the loop until the station has read it.
    void Packet(const std::string& text) {
        if (master_ < 0) OpenLine();
        std::string framed = "<" + text + ">";
        ASSERT_EQ(write(master_, framed.data(), framed.size()), ssize_t(framed.size()));
        Serve(100);
    }
    int master_ = -1;
};

TEST_F(RepliesTest, PositionIsShownInMillimetresWithTheComma) {
    Station().ComDataPacket1Packet("GET_ALL;getIn=00012;home_ok=1;Pos=10000;ID=CTL-7");
    EXPECT_EQ(form->Curr_poz->text(), "12,5");
    EXPECT_EQ(Station().stationState.HomeOk, 1);
    EXPECT_EQ(Station().stationState.InputWord, 12);
    EXPECT_EQ(Station().stationState.ControllerId, "CTL-7");
    Station().ComDataPacket1Packet(" GET_ALL;Pos=800000\r\nhome_ok=0");
    EXPECT_EQ(form->Curr_poz->text(), "1000");
    EXPECT_EQ(Station().stationState.HomeOk, 0);
}

TEST_F(RepliesTest, EightCharacterPositionIsIgnoredAndTheFirstHomeOkWins) {
    Station().ComDataPacket1Packet("GET_ALL;Pos=800");
    Station().ComDataPacket1Packet("GET_ALL;Pos=-1234567;home_ok=1;home_ok=0");
    EXPECT_EQ(form->Curr_poz->text(), "1");
    EXPECT_EQ(Station().stationState.HomeOk, 1);
    Station().ComDataPacket1Packet("GET_ALL");  // the marker alone changes nothing
    EXPECT_EQ(Station().stationState.HomeOk, 1);
}

TEST_F(RepliesTest, FreeTextLandsUntrimmedInTheHiddenLog) {
    Station().ComDataPacket1Packet("OK");
    Station().ComDataPacket1Packet(" get_all; limit ");
    EXPECT_EQ(form->Memo1->toPlainText(), "OK\n get_all; limit ");
    EXPECT_FALSE(form->Memo1->isVisible());
    EXPECT_EQ(form->Curr_poz->text(), "0");
}

TEST_F(RepliesTest, ARunOfBadReportsIsShownOnceQuotedUntilAGoodReportEndsIt) {
    // Examined from the last item: getIn applies, Pos fails, home_ok is never reached.
    Packet("GET_ALL;home_ok=1;Pos=12x;getIn=00003");
    Packet("GET_ALL;home_ok=;Pos=1");
    Packet("GET_ALL;Pos=12x;home_ok=1");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::kStandardError);
    EXPECT_EQ(dialogs.calls[0].text,
              "Отчёт контроллера не прочитан ('12x' is not a valid integer value): "
              "«GET_ALL;home_ok=1;Pos=12x;getIn=00003». Опрос продолжается.");
    EXPECT_EQ(Station().stationState.InputWord, 3);
    // The last one said home_ok=1 before it failed: a report not read whole leaves the homed
    // state unknown.
    EXPECT_EQ(Station().stationState.HomeOk, 0);

    Packet("GET_ALL;home_ok=1;Pos=4000");
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(Station().stationState.HomeOk, 1);
    EXPECT_EQ(form->Curr_poz->text(), "5");

    // A new run gets a box of its own; a long report is cut.
    Packet("GET_ALL;getIn=abc;" + std::string(100, 'x') + "\r\n");
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_TRUE(
        dialogs.calls[1].text.startsWith("Отчёт контроллера не прочитан ('abc' is not a valid "
                                         "integer value): «GET_ALL;getIn=abc;xxx"))
        << dialogs.calls[1].text.toStdString();
    EXPECT_TRUE(dialogs.calls[1].text.endsWith("xxx…». Опрос продолжается."))
        << dialogs.calls[1].text.toStdString();
    EXPECT_EQ(Station().stationState.HomeOk, 0);
    EXPECT_EQ(form->Curr_poz->text(), "5");
}

TEST_F(RepliesTest, AnErrorWhileTheErrorBoxIsOpenDoesNotStackAnotherBox) {
    // A good report ends the run and a new one begins while the box for the first is open.
    dialogs.whileOpen = [&](const DialogCall&) {
        dialogs.whileOpen = nullptr;
        Packet("GET_ALL;Pos=4000");
        Packet("GET_ALL;home_ok=;Pos=8000");
    };
    Packet("GET_ALL;getIn=abc");
    EXPECT_EQ(dialogs.Of(DialogCall::kStandardError).size(), 1u);
    EXPECT_EQ(form->Curr_poz->text(), "10");
}

}  // namespace
