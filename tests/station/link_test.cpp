// What the operator is told about the link to the controller: the test plays the controller
// on a pseudo-terminal and answers, or does not.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "station/link_status.h"
#include "support/pty_pair.h"
#include "support/station_fixture.h"

namespace {

class LinkTest : public StationTest {
  protected:
    // Reads what the station wrote; answers each status request when `answer` says so.
    void Serve(int ms, bool answer) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            StationTest::Serve(20);
            const std::string written = pty.Read(4096, 1);
            if (answer && written.find("GET_ALL") != std::string::npos)
                pty.Write("<GET_ALL;getIn=00000;home_ok=1;Pos=4000;ID=T>");
        }
    }
    bool Greyed(QWidget* w) { return w->palette().color(QPalette::Text) == QColor(Qt::gray); }
    PtyPair pty;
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
    EXPECT_TRUE(Greyed(form->HomedLine));

    Serve(300, true);
    EXPECT_EQ(form->LinkLine->text(), "Связь с контроллером: есть");
    EXPECT_EQ(form->HomedLine->text(), "Обнуление: выполнено");
    EXPECT_FALSE(Greyed(form->Curr_poz));
}

TEST(LinkStatus, TextsFollowTheRequestsAndReports) {
    TLinkStatus link;
    EXPECT_EQ(link.LinkLine(0), "Связь с контроллером: порт не открыт");
    EXPECT_EQ(link.HomedLine(1, 0), "Обнуление: неизвестно");
    const std::uint32_t t0 = 0xFFFFFF00u;  // the tick counter wraps during the test
    link.Opened(t0);
    EXPECT_EQ(link.LinkLine(t0 + 500), "Связь с контроллером: ожидание ответа");
    EXPECT_EQ(link.LinkLine(t0 + 1000), "Связь с контроллером: нет ответа");
    link.Reported(t0 + 1200);
    EXPECT_EQ(link.LinkLine(t0 + 1300), "Связь с контроллером: есть");
    EXPECT_EQ(link.HomedLine(0, t0 + 1300), "Обнуление: не выполнено");
    // A sequence on the line asks nothing for a while: that is no silence of the controller's.
    EXPECT_FALSE(link.Stale(t0 + 5000));
    link.Polled(t0 + 5000);
    EXPECT_FALSE(link.Stale(t0 + 5999));
    EXPECT_EQ(link.LinkLine(t0 + 6000), "Связь с контроллером: нет ответа 4 с");
    link.Lost("WriteFile function failed (Error: 31)");
    EXPECT_EQ(link.LinkLine(t0 + 6100),
              "Связь с контроллером: порт потерян: WriteFile function failed (Error: 31)");
    EXPECT_TRUE(link.Stale(t0 + 6100));
    link.Reopened(t0 + 9000);
    EXPECT_EQ(link.LinkLine(t0 + 9100), "Связь с контроллером: восстановлена");
    link.Reported(t0 + 9200);
    EXPECT_EQ(link.LinkLine(t0 + 9300), "Связь с контроллером: есть");
}
