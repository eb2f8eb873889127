#include "guest_shell.h"

#include <stdexcept>

namespace {

const std::string kReady = "@@LAB-READY";
const std::string kEnd = "@@LAB-END ";
// What the agent may need beyond a command's own limit: its forced end and the answer.
constexpr auto kAnswerMargin = std::chrono::seconds(20);

}  // namespace

GuestShell::GuestShell(const std::string& socketPath, UnixStream::Clock::time_point deadline,
                       const std::function<bool()>& keepTrying)
    : stream_(socketPath, deadline, keepTrying) {}

bool GuestShell::WaitUntilReady(UnixStream::Clock::time_point deadline) {
    while (const auto line = stream_.ReadLine(deadline))
        if (*line == kReady) return true;
    return false;
}

GuestResult GuestShell::Run(const std::string& command, int limitSeconds) {
    if (command.find('\n') != std::string::npos)
        throw std::invalid_argument("a guest command is one line");
    stream_.Send(std::to_string(limitSeconds) + " " + command + "\n");
    const auto deadline =
        UnixStream::Clock::now() + std::chrono::seconds(limitSeconds) + kAnswerMargin;
    GuestResult result;
    while (const auto line = stream_.ReadLine(deadline)) {
        if (line->starts_with(kEnd)) {
            result.exitCode = std::stoi(line->substr(kEnd.size()));
            // The agent puts a line end of its own before the mark.
            if (!result.output.empty()) result.output.pop_back();
            return result;
        }
        result.output += *line + "\n";
    }
    throw std::runtime_error("the lab machine did not answer: " + command);
}
