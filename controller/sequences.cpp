/*
 * Builds the controller's command sequences as lists of steps, with each command followed by a
 * pause, and plays a list through the port. The builders only assemble data, and RunSequence alone
 * writes and waits, in list order. ZeroCommand is evaluated while a list is built, so a zero
 * QTY_IMPULS throws EUnitScale before RunSequence is ever reached.
 */
#include "controller/sequences.h"

#include "controller/commands.h"
#include "controller/pause.h"
#include "controller/units.h"

namespace {

constexpr std::uint32_t kGapMs = 100;
// The longer wait after GET_ALL in the start-up and working sequences; homing follows its GET_ALL
// with kGapMs only.
constexpr std::uint32_t kReportWaitMs = 500;

// A command and the silence that separates it from the next one.
void Send(Sequence& s, std::string text, std::uint32_t gap = kGapMs) {
    s.push_back(SequenceStep::Write(std::move(text)));
    s.push_back(SequenceStep::Wait(gap));
}

void RequestStatus(Sequence& s, std::uint32_t gap) {
    s.push_back(SequenceStep::WriteWhileOpen(std::string(kw::kGetAll)));
    s.push_back(SequenceStep::Wait(gap));
}

// ZERO in controller units: 2.5 mm at QTY_IMPULS 4000 is 2.5 * 800 = 2000 units, so "setZERO2000".
std::string ZeroCommand(const MachineParameters& p) {
    return CommandText(kw::kSetZero, MmToUnits(p.ZERO, p.QTY_IMPULS));
}

// The speed goes out as stored text, but the acceleration is accelerationZ in every sequence, the
// working set included.
void SendSpeedAndAccel(Sequence& s, const std::string& speed, const MachineParameters& p) {
    Send(s, CommandText(kw::kSetSpeed, speed));
    Send(s, CommandText(kw::kSetAccel, p.accelerationZ));
}

// EncDis and EndstT go out as their stored bytes; delta, ACC_BAL and DIRECTION go out as decimal
// integers.
void SendAxisSettings(Sequence& s, const MachineParameters& p) {
    Send(s, CommandText(kw::kSetJitter, p.delta));
    Send(s, CommandText(kw::kEncDis, p.EncDis));
    Send(s, CommandText(kw::kEndstT, p.EndstT));
    Send(s, CommandText(kw::kAccBal, p.ACC_BAL));
    Send(s, CommandText(kw::kDirection, p.DIRECTION));
}

}  // namespace

Sequence StartupConfigurationSequence(const MachineParameters& p) {
    Sequence s;
    Send(s, ZeroCommand(p));
    SendSpeedAndAccel(s, p.SpeedZero, p);
    SendAxisSettings(s, p);
    RequestStatus(s, kReportWaitMs);
    return s;
}

Sequence HomingSequence(const MachineParameters& p) {
    Sequence s;
    // Unlike the start-up sequence, this one begins with 100 ms of silence before its first
    // command.
    s.push_back(SequenceStep::Wait(kGapMs));
    Send(s, ZeroCommand(p));
    // The controller is given speed and acceleration twice before homing.
    SendSpeedAndAccel(s, p.SpeedZero, p);
    SendSpeedAndAccel(s, p.SpeedZero, p);
    SendAxisSettings(s, p);
    Send(s, CommandText(kw::kGoHome));
    RequestStatus(s, kGapMs);
    return s;
}

Sequence WorkingParameterSet(const MachineParameters& p) {
    Sequence s;
    s.push_back(SequenceStep::Wait(kGapMs));
    SendSpeedAndAccel(s, p.SpeedDefault, p);
    Send(s, CommandText(kw::kSetJitter, p.delta));
    Send(s, CommandText(kw::kAccBal, p.ACC_BAL));
    RequestStatus(s, kReportWaitMs);
    return s;
}

// The only pause is the one between the copies; the second copy is the last step, with no silence
// after it.
Sequence PositioningCopies(const std::string& command) {
    Sequence s;
    Send(s, command);
    s.push_back(SequenceStep::Write(command));
    return s;
}

// A kPause step uses the given function, or Pause when none is set, so Qt's events keep being
// handled during the wait.
void RunSequence(TControllerPort& port, const Sequence& steps, const PauseFunction& pause) {
    for (const SequenceStep& step : steps) {
        switch (step.kind) {
            case SequenceStep::Kind::kWrite:
                port.WriteText(step.text);
                break;
            case SequenceStep::Kind::kWriteWhileOpen:
                if (port.Connected()) port.WriteText(step.text);
                break;
            case SequenceStep::Kind::kPause:
                if (pause)
                    pause(step.ms);
                else
                    Pause(step.ms);
                break;
        }
    }
}
