#include "guest_process.h"

#include <stdexcept>

namespace {

const std::string kGuestDir = LAB_GUEST_DIR;

std::string Script(const std::string& name) {
    return "sh " + ShellQuote(kGuestDir + "/" + name);
}

}  // namespace

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

GuestProcess::GuestProcess(LabMachine& lab, std::string name, const std::string& folder,
                           const std::string& command)
    : lab_(lab), name_(std::move(name)) {
    const GuestResult started = lab_.Run(Script("start.sh") + " " + ShellQuote(name_) + " " +
                                         ShellQuote(folder) + " " + command);
    if (started.exitCode != 0)
        throw std::runtime_error("cannot start " + name_ +
                                 " in the lab machine: " + started.output);
}

GuestProcess::~GuestProcess() {
    if (!running_) return;
    try {
        lab_.Run("kill -KILL $(cat /tmp/lab/" + name_ + ".pid)");
    } catch (const std::exception&) {
        // The machine has gone, and the program with it.
    }
}

std::optional<int> GuestProcess::Stop(int seconds) {
    const GuestResult r = lab_.Run(
        Script("stop.sh") + " " + ShellQuote(name_) + " " + std::to_string(seconds), seconds + 10);
    running_ = false;  // ended, or killed by stop.sh
    if (r.exitCode != 0) return std::nullopt;
    return std::stoi(r.output);
}

double GuestProcess::CpuShare(int seconds) {
    const GuestResult r = lab_.Run(
        Script("cpu.sh") + " " + ShellQuote(name_) + " " + std::to_string(seconds), seconds + 10);
    if (r.exitCode != 0) throw std::runtime_error("cannot measure " + name_ + ": " + r.output);
    return std::stod(r.output);
}

std::string GuestProcess::Output() {
    return lab_.Run("cat /tmp/lab/" + name_ + ".log").output;
}

int GuestProcess::CountLines(const std::string& text) {
    return std::stoi(
        lab_.Run("grep -cF -- " + ShellQuote(text) + " /tmp/lab/" + name_ + ".log").output);
}

bool GuestProcess::WaitForOutput(const std::string& text, int seconds) {
    return lab_.WaitInGuest("grep -qF -- " + ShellQuote(text) + " /tmp/lab/" + name_ + ".log",
                            seconds);
}
