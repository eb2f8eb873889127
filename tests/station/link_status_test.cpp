// What the operator is told about the link, from the requests and reports alone.

#include "station/link_status.h"

#include <gtest/gtest.h>

TEST(LinkStatus, TextsFollowTheRequestsAndReports) {
    TLinkStatus link;
    EXPECT_EQ(link.LinkLine(0), "Связь с контроллером: порт не открыт");
    EXPECT_EQ(link.HomedLine(1, 0), "Обнуление: неизвестно");
    // t0 + 256 wraps to 0, so each check below holds only if times are compared by difference
    // modulo 2^32.
    const std::uint32_t t0 = 0xFFFFFF00u;  // the tick counter wraps during the test
    link.Opened(t0);
    EXPECT_EQ(link.LinkLine(t0 + 500), "Связь с контроллером: ожидание ответа");
    // 1000 ms after opening with no report, the link reads as no answer.
    EXPECT_EQ(link.LinkLine(t0 + 1000), "Связь с контроллером: нет ответа");
    link.Reported(t0 + 1200);
    EXPECT_EQ(link.LinkLine(t0 + 1300), "Связь с контроллером: есть");
    EXPECT_EQ(link.HomedLine(0, t0 + 1300), "Обнуление: не выполнено");
    // A sequence on the line asks nothing for a while: that is no silence of the controller's.
    EXPECT_FALSE(link.Stale(t0 + 5000));
    link.Polled(t0 + 5000);
    // Stale counts from the last poll: 999 ms after it is still fresh.
    EXPECT_FALSE(link.Stale(t0 + 5999));
    // 6000 - 1200 = 4800 ms since the report, shown truncated to whole seconds as 4 s.
    EXPECT_EQ(link.LinkLine(t0 + 6000), "Связь с контроллером: нет ответа 4 с");
    link.Lost("WriteFile function failed (Error: 31)");
    EXPECT_EQ(link.LinkLine(t0 + 6100),
              "Связь с контроллером: порт потерян: WriteFile function failed (Error: 31)");
    // After a loss the link is stale at once, whatever the times are.
    EXPECT_TRUE(link.Stale(t0 + 6100));
    link.Reopened(t0 + 9000);
    // After a reopen the link stays "restored" until a report arrives on the new connection.
    EXPECT_EQ(link.LinkLine(t0 + 9100), "Связь с контроллером: восстановлена");
    link.Reported(t0 + 9200);
    EXPECT_EQ(link.LinkLine(t0 + 9300), "Связь с контроллером: есть");
}

TEST(LinkStatus, ALiveLinkNeedsAReportOnThisConnectionWithinTheLastSecond) {
    TLinkStatus link;
    EXPECT_FALSE(link.Live(0));
    link.Opened(100);
    EXPECT_FALSE(link.Live(150)) << "no report yet on this connection";
    EXPECT_FALSE(link.Known(150));
    link.Reported(200);
    // Live needs a report less than 1000 ms old: 1199 - 200 = 999 is live, 1200 is not.
    EXPECT_TRUE(link.Live(1199));
    EXPECT_FALSE(link.Live(1200)) << "a second without a report";
    // Known is what the screen shows: a sequence that asks nothing is no silence.
    EXPECT_TRUE(link.Known(5000));
    // 3300 - 200 = 3100 ms, shown as 3 s.
    EXPECT_EQ(link.NotLiveReason(3300), "нет ответа 3 с");
    link.Lost("gone");
    // 800 ms after the report, yet not live, because a loss overrides the report's age.
    EXPECT_FALSE(link.Live(1000));
    EXPECT_EQ(link.NotLiveReason(1000), "порт потерян: gone");
    link.Reopened(2000);
    // Reopening discards any report made before it.
    EXPECT_FALSE(link.Live(2001)) << "a report from before the loss does not count";
    EXPECT_EQ(link.NotLiveReason(2001), "ответа ещё не было");
    link.Reported(2100);
    EXPECT_TRUE(link.Live(2101));
}

// Red marks no open port or a lost one. Amber marks no report yet, a stale link, or not homed.
TEST(LinkStatus, ColourOnlyForWhatNeedsAttention) {
    TLinkStatus link;
    EXPECT_EQ(link.LinkAttention(0), TAttention::kRed) << "not open";
    link.Opened(0);
    EXPECT_EQ(link.LinkAttention(100), TAttention::kAmber) << "no report yet";
    link.Reported(200);
    EXPECT_EQ(link.LinkAttention(300), TAttention::kNone);
    EXPECT_EQ(link.HomedAttention(1, 300), TAttention::kNone);
    EXPECT_EQ(link.HomedAttention(0, 300), TAttention::kAmber) << "not homed";
    link.Polled(400);
    // 1000 ms after the poll at 400 with no newer report, the link is stale, and even a homed
    // state turns amber.
    EXPECT_EQ(link.LinkAttention(1400), TAttention::kAmber) << "stale";
    EXPECT_EQ(link.HomedAttention(1, 1400), TAttention::kAmber) << "homed, as far as anyone knows";
    link.Lost("gone");
    EXPECT_EQ(link.LinkAttention(1500), TAttention::kRed);
}
