#pragma once
// The command sequences and the two copies of a positioning command, as lists of steps (what
// goes on the line, and the silence after it) and a runner that plays a list through the port.
//
// Building the list first converts ZERO before anything goes out, so a scale the conversion
// cannot use fails the sequence with nothing sent.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controller/controller_port.h"
#include "controller/machine_parameters.h"

struct SequenceStep {
    enum class Kind { kWrite, kWriteWhileOpen, kPause };
    Kind kind;
    std::string text;      // the command, for the two write kinds
    std::uint32_t ms = 0;  // for kPause

    static SequenceStep Write(std::string text) { return {Kind::kWrite, std::move(text), 0}; }
    // Written only while the port is open; the pause after it is taken in any case.
    static SequenceStep WriteWhileOpen(std::string text) {
        return {Kind::kWriteWhileOpen, std::move(text), 0};
    }
    static SequenceStep Wait(std::uint32_t ms) { return {Kind::kPause, {}, ms}; }

    bool operator==(const SequenceStep&) const = default;
};

using Sequence = std::vector<SequenceStep>;

// Right after the port has opened: the configuration, then "GET_ALL" and 500 ms for the report.
Sequence StartupConfigurationSequence(const MachineParameters& params);

// The homing button: the configuration (speed and acceleration twice), "goHOME", "GET_ALL".
Sequence HomingSequence(const MachineParameters& params);

// Before the first positioning after a confirmed homing: the working speed and its companions.
Sequence WorkingParameterSet(const MachineParameters& params);

// A positioning command goes out twice, 100 ms apart; nothing precedes the first copy.
Sequence PositioningCopies(const std::string& command);

using PauseFunction = std::function<void(std::uint32_t ms)>;

// Plays the steps in order through the port. A failing write ends the run with its error; the
// steps after it do not run. `pause` is Pause unless a test replaces it.
void RunSequence(TControllerPort& port, const Sequence& steps, const PauseFunction& pause = {});
