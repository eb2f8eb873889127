/*
 * Boots one LabMachine for the whole test program through a gtest global environment and hands it
 * out through Lab(); the LabTest fixture builds on it, starting ctlsim on a line's host end and
 * the station in the guest, and reading back what ctlsim logged. The helpers derive the expected
 * start-up commands from the parameter defaults and check the driver settings that line_settings
 * prints.
 */
#include "lab_environment.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>

#include "controller/machine_parameters.h"
#include "controller/sequences.h"
#include "store/settings_schema.h"

namespace {

std::unique_ptr<LabMachine> machine;

class LabEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        const auto start = std::chrono::steady_clock::now();
        try {
            machine = std::make_unique<LabMachine>(LAB_IMAGE_DIR, GuestScriptPath("agent.sh"));
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            std::fprintf(stderr, "lab machine up in %.1f s\n", took.count());
        } catch (const std::exception& e) {
            // FAIL only returns from SetUp; the boot error, which already carries the log tails,
            // becomes a test failure.
            FAIL() << e.what();
        }
    }
    void TearDown() override { machine.reset(); }
};

// Registered during static initialisation, so the machine is booted before the first test; gtest
// takes ownership of the environment object.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new LabEnvironment);

// Line settings as line_settings prints them ("name=value" items): name → value.
using LineSettings = std::map<std::string, std::string>;

// Splits on whitespace and cuts each item at its first '=': "ispeed=115200 bits=8" gives {bits: 8,
// ispeed: 115200}. Items without '=' are skipped, and a repeated name keeps its last value.
LineSettings ParseLineSettings(const std::string& text) {
    LineSettings settings;
    std::istringstream in(text);
    for (std::string item; in >> item;) {
        const auto eq = item.find('=');
        if (eq != std::string::npos) settings[item.substr(0, eq)] = item.substr(eq + 1);
    }
    return settings;
}

}  // namespace

LabMachine& Lab() {
    return *machine;
}

std::vector<ExpectedCommand> DefaultStartupCommands() {
    std::vector<ParameterRow> rows;
    for (const TParameterDefault& p : ParameterDefaults())
        rows.push_back({std::string(p.Key), std::string(p.Value)});
    MachineParameters params;
    LoadParameterRows(params, rows, ParameterLoad::kAllKeys);
    std::vector<ExpectedCommand> commands;
    for (const SequenceStep& step : StartupConfigurationSequence(params)) {
        // A pause adds to the command before it: command A, pause 50, pause 30 gives A with 80 ms
        // of silence after it. A pause before the first command is dropped.
        if (step.kind == SequenceStep::Kind::kPause) {
            if (!commands.empty()) commands.back().silenceAfterMs += step.ms;
        } else {
            commands.push_back({step.text, 0});
        }
    }
    return commands;
}

void ExpectLineSettings(const std::string& printed, int baud) {
    const std::string speed = std::to_string(baud);
    const LineSettings expected{{"ispeed", speed},  {"ospeed", speed}, {"bits", "8"},
                                {"parity", "none"}, {"stopbits", "1"}, {"crtscts", "0"},
                                {"ixon", "0"},      {"ixoff", "0"}};
    const LineSettings took = ParseLineSettings(printed);
    for (const auto& [name, value] : expected) {
        const auto it = took.find(name);
        // A name absent from the output compares as "(missing)", so it fails under its own name
        // instead of being skipped.
        EXPECT_EQ(it == took.end() ? "(missing)" : it->second, value) << name << " in: " << printed;
    }
}

void LabTest::TearDown() {
    if (HasFailure() && machine) std::fprintf(stderr, "%s", machine->LogTails().c_str());
}

void LabTest::StartController(const LabLine& line) {
    // line.hostEnd picks UartEnd or AdapterEnd on the machine, so the same fixture drives either
    // line.
    controller_ = std::make_unique<CtlsimProcess>(std::vector<std::string>{
        "--device", (Lab().*line.hostEnd)(), "--log", dir_.File("line.log"), "--id",
        std::string("LAB-") + line.name, "--homing-ms", "200"});
}

std::vector<LogLine> LabTest::Commands(std::size_t count) {
    return ReadCommandLog(dir_.File("line.log"), count, std::chrono::minutes(1));
}

std::unique_ptr<GuestProcess> LabTest::StartStation(const LabLine& line) {
    // Each line gets its own folder, wiped first so no database from an earlier test remains in
    // it.
    const std::string folder = std::string("/tmp/lab/station-") + line.name;
    const GuestResult made =
        Lab().Run("rm -rf " + folder + " && mkdir -p " + folder + " && " + ShellQuote(kMvdb) +
                  " create " + folder + "/MV.GDB --comport " + line.device + " --password Secret");
    if (made.exitCode != 0) {
        ADD_FAILURE() << "mvdb in the lab machine: " << made.output;
        return nullptr;
    }
    return std::make_unique<GuestProcess>(Lab(), std::string("station-") + line.name, folder,
                                          ShellQuote(kTalvo));
}
