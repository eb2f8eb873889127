/*
 * Plays each controller sequence against a recording port with a recording pause, so writes and
 * waits land in one ordered list that each test compares with its expected lines. Params gives one
 * fixed machine setup, and Play runs a sequence on an open or closed port. Further tests cover a
 * status request on a closed port, homing failing on a closed port, and a zero QTY_IMPULS scale.
 */
#include "controller/sequences.h"

#include <gtest/gtest.h>

#include "controller/units.h"
#include "recording_port.h"

namespace {

// A ZERO of 12.34 mm at a QTY_IMPULS of 4000 goes out as setZERO9872, the figure MmToUnits gives
// for the same pair.
MachineParameters Params() {
    MachineParameters p;
    p.ZERO = 12.34L;
    p.QTY_IMPULS = 4000;
    p.SpeedZero = "1200 ";  // a stored trailing blank goes on the line
    p.SpeedDefault = "900";
    p.accelerationZ = 50;
    // A negative delta shows its sign on the line, as setjitter-3.
    p.delta = -3;
    p.EncDis = "1";
    p.EndstT = "0";
    p.ACC_BAL = 7;
    p.DIRECTION = 1;
    return p;
}

std::vector<std::string> Play(const Sequence& s, bool open = true) {
    RecordingPort port;
    port.open = open;
    // Waits go into the port's own list instead of passing real time, so their place among the
    // writes is recorded.
    RunSequence(port, s, [&](std::uint32_t ms) { port.Pause(ms); });
    return port.events;
}

using Lines = std::vector<std::string>;

TEST(Sequences, StartupConfiguration) {
    const Lines expected{
        // clang-format off
        "W:setZERO9872", "P:100",
        "W:setSpeed1200 ", "P:100",
        "W:setAccel50", "P:100",
        "W:setjitter-3", "P:100",
        "W:EncDis1", "P:100",
        "W:EndstT0", "P:100",
        "W:ACC_BAL7", "P:100",
        "W:DIRECTION1", "P:100",
        "W:GET_ALL", "P:500",
        // clang-format on
    };
    EXPECT_EQ(Play(StartupConfigurationSequence(Params())), expected);
}

TEST(Sequences, Homing) {
    // Homing opens with a pause before any write and sends speed and acceleration twice.
    const Lines expected{
        // clang-format off
        "P:100",
        "W:setZERO9872", "P:100",
        "W:setSpeed1200 ", "P:100",
        "W:setAccel50", "P:100",
        "W:setSpeed1200 ", "P:100",
        "W:setAccel50", "P:100",
        "W:setjitter-3", "P:100",
        "W:EncDis1", "P:100",
        "W:EndstT0", "P:100",
        "W:ACC_BAL7", "P:100",
        "W:DIRECTION1", "P:100",
        "W:goHOME", "P:100",
        "W:GET_ALL", "P:100",
        // clang-format on
    };
    EXPECT_EQ(Play(HomingSequence(Params())), expected);
}

TEST(Sequences, WorkingParameterSet) {
    const Lines expected{
        // clang-format off
        "P:100",
        "W:setSpeed900", "P:100",
        "W:setAccel50", "P:100",
        "W:setjitter-3", "P:100",
        "W:ACC_BAL7", "P:100",
        "W:GET_ALL", "P:500",
        // clang-format on
    };
    EXPECT_EQ(Play(WorkingParameterSet(Params())), expected);
}

TEST(Sequences, PositioningGoesOutTwiceWithNoPauseBefore) {
    // The pause falls only between the two copies, with none before or after.
    EXPECT_EQ(Play(PositioningCopies("setPos800000")),
              (Lines{"W:setPos800000", "P:100", "W:setPos800000"}));
}

TEST(Sequences, StatusRequestOnlyWhileOpenButItsPauseAlways) {
    // On a closed port the status request is skipped and its wait still taken.
    Sequence s{SequenceStep::WriteWhileOpen("GET_ALL"), SequenceStep::Wait(500)};
    EXPECT_EQ(Play(s, false), (Lines{"P:500"}));
    // Index 9 is the fifth write: the leading pause, then four write-and-pause pairs, come first.
    EXPECT_EQ(Play(WorkingParameterSet(Params()), true).at(9), "W:GET_ALL");
}

TEST(Sequences, HomingOnAClosedPortFailsAtItsFirstWrite) {
    RecordingPort port;
    port.open = false;
    EXPECT_THROW(
        RunSequence(port, HomingSequence(Params()), [&](std::uint32_t ms) { port.Pause(ms); }),
        std::runtime_error);
    // Only the leading pause is recorded; the first WriteText on the closed port throws before
    // anything is written.
    EXPECT_EQ(port.events, (Lines{"P:100"}));
}

TEST(Sequences, ZeroScaleSendsNothing) {
    MachineParameters p = Params();
    p.QTY_IMPULS = 0;
    // Sequences that carry a length fail while being built, before any port is touched.
    EXPECT_THROW(StartupConfigurationSequence(p), EUnitScale);
    EXPECT_THROW(HomingSequence(p), EUnitScale);
    EXPECT_NO_THROW(WorkingParameterSet(p));  // carries no length
}

}  // namespace
