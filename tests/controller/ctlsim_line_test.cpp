// ctlsim as a program on its pseudo-terminal: answers, homing, movement and its fault switches.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "controller/status_report.h"
#include "pty_port.h"
#include "support/ctlsim_process.h"
#include "support/pty_pair.h"
#include "support/temp_folder.h"
#include "text/convert_error.h"

namespace {

using std::chrono::milliseconds;

// Starts a simulator process and opens the port class on its device, so each test talks to it over
// a pseudo-terminal.
class Line {
  public:
    explicit Line(const std::vector<std::string>& args) : sim(args) {
        port.SetPort(sim.device());
        port.OpenPort();
    }
    // Sends "GET_ALL" and returns the text of the reply packet (without "<" and ">").
    std::string Poll(int waitMs = 3000) {
        port.WriteText("GET_ALL");
        // Reads up to a '>' or the end of the wait. The last '<' before it starts the packet, so
        // bytes that came earlier are dropped. No '<', or a read not ending in '>', gives an empty
        // text.
        std::string got = ReadUntil(port.fd(), '>', waitMs);
        const auto open = got.rfind('<');
        if (open == std::string::npos || got.back() != '>') return {};
        // For "<abc>", open is 0 and the size is 5, giving substr(1, 3), "abc".
        return got.substr(open + 1, got.size() - open - 2);
    }
    std::vector<StatusItem> Status() {
        std::vector<StatusItem> items;
        const std::string packet = Poll();
        // A reply that is not a status report fails the test, and its items are still read.
        EXPECT_TRUE(IsStatusReport(packet)) << packet;
        ReadStatusReport(packet, items);
        return items;
    }
    std::int32_t Item(StatusItem::Kind kind) {
        for (const StatusItem& i : Status())
            if (i.kind == kind) return i.number;
        // The failure does not stop the test; -1 makes a comparison with a real flag or position
        // fail too.
        ADD_FAILURE() << "no item";
        return -1;
    }
    // Sends a command and the silence that ends it.
    void Send(const std::string& command) {
        port.WriteText(command);
        std::this_thread::sleep_for(milliseconds(100));
    }

    CtlsimProcess sim;
    PtyPort port;
};

TEST(CtlsimLine, ReportsItsStateInTheDocumentedShape) {
    Line line({"--id", "RIG 2"});
    // The packet starts with the command it answers and ends with the ID given by --id.
    EXPECT_EQ(line.Poll(), "GET_ALL;getIn=00000;home_ok=0;Pos=0;ID=RIG 2");
}

TEST(CtlsimLine, HomesThenMovesToTheTarget) {
    Line line({"--homing-ms", "200"});
    line.Send("setZERO800");
    line.Send("setPos900000");  // before homing: ignored
    line.Send("goHOME");
    // Just after goHOME the flag is still 0, because homing takes the 200 ms set by --homing-ms.
    EXPECT_EQ(line.Item(StatusItem::Kind::kHomeOk), 0);
    // One ten-second deadline bounds both waits below. If it runs out, the EXPECT after each loop
    // reports the state reached.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.Item(StatusItem::Kind::kHomeOk) != 1 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(milliseconds(50));
    // After homing, the position is the setZERO value, 800, and not the 900000 sent before homing.
    EXPECT_EQ(line.Item(StatusItem::Kind::kPosition), 800);

    line.Send("setSpeed10000000");
    line.Send("setPos4000");
    while (line.Item(StatusItem::Kind::kPosition) != 4000 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(line.Item(StatusItem::Kind::kPosition), 4000);
}

TEST(CtlsimLine, LinksItsDeviceAndEndsCleanlyOnSignal) {
    TempFolder dir;
    const std::string link = dir.File("ttyCTL");
    CtlsimProcess sim({"--link", link});
    char target[256] = {};
    // readlink adds no terminator, so the buffer starts zeroed and one byte is kept free.
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), sim.device());
    const int status = sim.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat st {};
    // After the stop, lstat fails because the link is gone.
    EXPECT_NE(lstat(link.c_str(), &st), 0);
}

// The host end of a virtual machine's serial line is such a device: the test holds the other
// end, where the machine's driver would be.
TEST(CtlsimLine, PlaysOnAGivenDeviceAndEndsWhenItHangsUp) {
    TempFolder dir;
    PtyPair far;
    ASSERT_TRUE(far.Ok());
    // Bytes written before the simulator starts get no answer and stay out of the log: only
    // GET_ALL is logged.
    far.Write("stale bytes before the controller came on");
    CtlsimProcess sim({"--device", far.Path(), "--log", dir.File("log")});
    EXPECT_EQ(sim.device(), far.Path());
    far.Write("GET_ALL");
    // With no --id given, the ID is CTLSIM-1.
    EXPECT_TRUE(ReadUntil(far.Master(), '>', 3000)
                    .ends_with("<GET_ALL;getIn=00000;home_ok=0;Pos=0;ID=CTLSIM-1>"));
    const std::vector<LogLine> log = ReadCommandLog(dir.File("log"), 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "GET_ALL");

    // Closing the test's end hangs up the line, and the simulator then exits with status 1.
    far.CloseMaster();
    const int status = sim.WaitForExit(5000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

TEST(CtlsimLine, LogsEveryCommandAsReceived) {
    TempFolder dir;
    Line line({"--log", dir.File("log")});
    line.Send("setSpeed5000 ");
    // A command with a byte outside the keywords is still logged byte for byte.
    line.Send("\x01junk");
    line.Poll();
    const std::vector<LogLine> log = ReadCommandLog(dir.File("log"), 3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].text, "setSpeed5000 ");
    EXPECT_EQ(log[1].text, "\x01junk");
    EXPECT_EQ(log[2].text, "GET_ALL");
    EXPECT_LE(log[0].ms, log[1].ms);
}

TEST(CtlsimLine, SilentNeverAnswers) {
    Line line({"--fault", "silent"});
    line.port.WriteText("GET_ALL");
    // Only 400 ms is spent because no answer is expected; empty means no '>' came.
    EXPECT_EQ(ReadUntil(line.port.fd(), '>', 400), "");
}

TEST(CtlsimLine, GarbageComesBetweenWholeReports) {
    Line line({"--fault", "garbage"});
    bool sawGarbage = false;
    for (int i = 0; i < 5; ++i) {
        line.port.WriteText("GET_ALL");
        const std::string got = ReadUntil(line.port.fd(), '>', 3000);
        const auto open = got.find('<');
        ASSERT_NE(open, std::string::npos);
        // Garbage shows as bytes before the '<'. At least one of the five polls must have some,
        // and every report must still be whole.
        sawGarbage |= open > 0;
        EXPECT_TRUE(got.substr(open).starts_with("<GET_ALL;getIn=00000;home_ok=0;Pos=0;")) << got;
    }
    EXPECT_TRUE(sawGarbage);
}

TEST(CtlsimLine, MalformedReportsCarryBadValues) {
    Line line({"--fault", "malformed"});
    for (int i = 0; i < 2; ++i) {
        const std::string packet = line.Poll();
        ASSERT_TRUE(IsStatusReport(packet)) << packet;
        std::vector<StatusItem> items;
        // Malformed packets still have the shape of a status report, but reading their values
        // throws EConvertError.
        EXPECT_THROW(ReadStatusReport(packet, items), EConvertError) << packet;
    }
}

TEST(CtlsimLine, DropClosesTheLine) {
    Line line({"--fault", "drop"});
    EXPECT_FALSE(line.Poll().empty());
    // Once the simulator has let go of the line, reads fail (or end) instead of waiting.
    char buf[64];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    ssize_t n = 1;
    while (n > 0 && std::chrono::steady_clock::now() < end) {
        pollfd p{line.port.fd(), POLLIN, 0};
        // Each poll waits at most 100 ms. A read of 0 (end) or -1 (error) ends the loop, and 15 s
        // bounds the whole wait.
        if (poll(&p, 1, 100) > 0) n = read(line.port.fd(), buf, sizeof buf);
    }
    EXPECT_LE(n, 0);
}

}  // namespace
