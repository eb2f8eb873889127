// The sequences on a pseudo-terminal against ctlsim, checked with its command log: the commands
// in order, and the silence the controller needs between them.

#include <gtest/gtest.h>

#include "controller/commands.h"
#include "controller/sequences.h"
#include "pty_port.h"
#include "support/ctlsim_process.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"

namespace {

MachineParameters Params() {
    MachineParameters p;
    p.ZERO = 12.34L;
    p.QTY_IMPULS = 4000;
    p.SpeedZero = "5000 ";
    p.SpeedDefault = "20000";
    p.accelerationZ = 50;
    p.delta = 3;
    p.EncDis = "1";
    p.EndstT = "0";
    p.ACC_BAL = 7;
    p.DIRECTION = 1;
    return p;
}

// A gap the line must show between two commands; its log can only see it less the jitter of
// waking the simulator, so the log is held to half of it while the writer's tick counts are
// held to all of it.
struct Gap {
    std::uint32_t ms;
};

class SequenceOnLine : public ::testing::Test {
  protected:
    void SetUp() override { TestApp(); }

    // Plays the sequence, then one "GET_ALL" as the next command on the line, and checks the
    // log against `expected` (the sequence's commands) and the gap before each next command.
    void Check(const Sequence& sequence, const std::vector<std::string>& expected,
               const std::vector<Gap>& gaps) {
        TempFolder dir;
        CtlsimProcess sim({"--log", dir.File("log")});
        PtyPort port;
        port.SetPort(sim.device());
        port.OpenPort();
        RunSequence(port, sequence);
        port.WriteText("GET_ALL");

        std::vector<std::string> all = expected;
        all.push_back("GET_ALL");
        const std::vector<LogLine> log = ReadCommandLog(dir.File("log"), all.size());
        std::vector<std::string> texts;
        for (const LogLine& l : log) texts.push_back(l.text);
        ASSERT_EQ(texts, all);
        ASSERT_EQ(port.writeTicks.size(), all.size());
        ASSERT_EQ(gaps.size(), expected.size());
        for (std::size_t i = 0; i + 1 < all.size(); ++i) {
            EXPECT_GE(port.writeTicks[i + 1] - port.writeTicks[i], gaps[i].ms) << all[i];
            EXPECT_GE(log[i + 1].ms - log[i].ms, gaps[i].ms / 2) << all[i];
        }
    }
};

std::vector<Gap> Gaps(std::size_t n, std::uint32_t last) {
    std::vector<Gap> g(n, Gap{100});
    g.back() = Gap{last};
    return g;
}

TEST_F(SequenceOnLine, StartupConfiguration) {
    Check(StartupConfigurationSequence(Params()),
          {"setZERO9872", "setSpeed5000 ", "setAccel50", "setjitter3", "EncDis1", "EndstT0",
           "ACC_BAL7", "DIRECTION1", "GET_ALL"},
          Gaps(9, 500));
}

TEST_F(SequenceOnLine, Homing) {
    Check(HomingSequence(Params()),
          {"setZERO9872", "setSpeed5000 ", "setAccel50", "setSpeed5000 ", "setAccel50",
           "setjitter3", "EncDis1", "EndstT0", "ACC_BAL7", "DIRECTION1", "goHOME", "GET_ALL"},
          Gaps(12, 100));
}

TEST_F(SequenceOnLine, WorkingParameterSet) {
    Check(WorkingParameterSet(Params()),
          {"setSpeed20000", "setAccel50", "setjitter3", "ACC_BAL7", "GET_ALL"}, Gaps(5, 500));
}

TEST_F(SequenceOnLine, PositioningCopies) {
    // The second copy is the last command here; what follows it is the next poll, which the
    // gate spaces itself.
    const std::string command = PositioningCommand(1000, 4000);
    Check(PositioningCopies(command), {"setPos800000", "setPos800000"}, {Gap{100}, Gap{0}});
}

}  // namespace
