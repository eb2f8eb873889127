/*
 * Builds shell commands for the lab machine and drives one named program there through lab
 * scripts. start.sh launches it, and stop.sh and cpu.sh act on it by name. Its pid and log files
 * sit under /tmp/lab. Every argument passes through ShellQuote, except the start command, which is
 * appended as a shell fragment.
 */
#include "guest_process.h"

#include <stdexcept>

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    // Each quote ends the quoted string, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string GuestScriptPath(const std::string& name) {
    return std::string(LAB_GUEST_DIR) + "/" + name;
}

std::string GuestScript(const std::string& name) {
    return "sh " + ShellQuote(GuestScriptPath(name));
}

GuestProcess::GuestProcess(LabMachine& lab, std::string name, const std::string& folder,
                           const std::string& command)
    : lab_(lab), name_(std::move(name)) {
    // The command is appended unquoted, so callers must pass a ready shell fragment.
    const GuestResult started = lab_.Run(GuestScript("start.sh") + " " + ShellQuote(name_) + " " +
                                         ShellQuote(folder) + " " + command);
    if (started.exitCode != 0)
        throw std::runtime_error("cannot start " + name_ +
                                 " in the lab machine: " + started.output);
}

GuestProcess::~GuestProcess() {
    if (!running_) return;
    // Errors are caught because a destructor must not throw.
    try {
        lab_.Run("kill -KILL $(cat " + File(".pid") + ")");
    } catch (const std::exception&) {
        // The machine has gone, and the program with it.
    }
}

// start.sh keeps a program's files in /tmp/lab.
std::string GuestProcess::File(const char* suffix) const {
    return ShellQuote("/tmp/lab/" + name_ + suffix);
}

GuestResult GuestProcess::RunScript(const char* script, int seconds) {
    // The extra ten seconds let the script finish its own wait before Run gives up.
    return lab_.Run(GuestScript(script) + " " + ShellQuote(name_) + " " + std::to_string(seconds),
                    seconds + 10);
}

std::optional<int> GuestProcess::Stop(int seconds) {
    const GuestResult r = RunScript("stop.sh", seconds);
    // It is cleared even on failure, so the destructor sends no second kill.
    running_ = false;  // ended, or killed by stop.sh
    if (r.exitCode != 0) return std::nullopt;
    return std::stoi(r.output);
}

double GuestProcess::CpuShare(int seconds) {
    const GuestResult r = RunScript("cpu.sh", seconds);
    if (r.exitCode != 0) throw std::runtime_error("cannot measure " + name_ + ": " + r.output);
    return std::stod(r.output);
}

std::string GuestProcess::Output() {
    return lab_.Run("cat " + File(".log")).output;
}

int GuestProcess::CountLines(const std::string& text) {
    // -F matches the text literally, and -- keeps text that starts with a dash from being read as
    // an option.
    return std::stoi(lab_.Run("grep -cF -- " + ShellQuote(text) + " " + File(".log")).output);
}

bool GuestProcess::WaitForOutput(const std::string& text, int seconds) {
    return lab_.WaitInGuest("grep -qF -- " + ShellQuote(text) + " " + File(".log"), seconds);
}
