#pragma once
// What every lab test program shares: the one lab machine, booted before the first test and
// stopped after the last (a boot costs about ten seconds), its two serial lines, and a fixture
// that plays the controller on a line's host end and runs the station in the machine.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "guest_process.h"
#include "lab_machine.h"
#include "support/ctlsim_process.h"
#include "support/temp_folder.h"

LabMachine& Lab();

// A serial line of the lab machine: its device in the guest and its host end.
struct LabLine {
    const char* name;
    const char* device;
    const std::string& (LabMachine::*hostEnd)() const;
};
inline void PrintTo(const LabLine& line, std::ostream* out) {
    *out << line.device;
}
inline const LabLine kUart{"uart", "/dev/ttyS1", &LabMachine::UartEnd};
inline const LabLine kAdapter{"adapter", "/dev/ttyUSB0", &LabMachine::AdapterEnd};

// The programs the machine runs, by their paths in the host's root, which is the guest's.
inline const std::string kTalvo = TALVO_PATH;
inline const std::string kMvdb = MVDB_PATH;
inline const std::string kComterm = COMTERM_PATH;
inline const std::string kLineSettings = LINE_SETTINGS_PATH;

// What a new settings database makes the station send right after the port opens: each
// command, and the silence the station keeps after it.
struct ExpectedCommand {
    std::string text;
    std::uint32_t silenceAfterMs;
};
std::vector<ExpectedCommand> DefaultStartupCommands();

// The driver holds `baud`, 8 data bits, no parity, one stop bit and no flow control, as
// `printed` by line_settings.
void ExpectLineSettings(const std::string& printed, int baud);

class LabTest : public ::testing::Test {
  protected:
    // Prints the tails of the machine's logs when the test failed.
    void TearDown() override;

    // ctlsim on the host end of `line`, its reports carrying the ID "LAB-<name>".
    void StartController(const LabLine& line);
    // The commands ctlsim has received, once at least `count` are there (up to a minute).
    std::vector<LogLine> Commands(std::size_t count);
    // A new settings database in the guest whose COMPORT is the line's device, and the
    // station (offscreen) started on it, as "station-<name>".
    std::unique_ptr<GuestProcess> StartStation(const LabLine& line);

    TempFolder dir_;
    std::unique_ptr<CtlsimProcess> controller_;
};
