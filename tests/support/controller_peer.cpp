/*
 * Plays the controller on the master side of a pseudo-terminal, on a thread started in the
 * constructor and joined in the destructor. Run polls the master in 10 ms steps and gathers bytes
 * in `pending`. It hands them to SplitCommands and passes each finished command to Take. Take
 * records it, tracks setPos targets for the motion and answers GET_ALL with Report. Everything the
 * test sets or reads is guarded by mu_, while stop_ and hangup_ are atomics the thread reads
 * without the lock.
 */
#include "support/controller_peer.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

#include "command_splitter.h"
#include "sim_controller.h"

namespace {

std::uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// thread_ is the last member declared, so every other member is constructed before Run starts on
// it.
ControllerPeer::ControllerPeer() : thread_([this] { Run(); }) {}

ControllerPeer::~ControllerPeer() {
    stop_ = true;
    thread_.join();
}

void ControllerPeer::SetHomed(bool homed) {
    std::lock_guard lock(mu_);
    homed_ = homed;
}
void ControllerPeer::SetId(const std::string& id) {
    std::lock_guard lock(mu_);
    id_ = id;
}
void ControllerPeer::SetMotion(Motion motion) {
    std::lock_guard lock(mu_);
    motion_ = std::move(motion);
}
void ControllerPeer::OnCommand(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(mu_);
    hook_ = std::move(hook);
}
void ControllerPeer::Send(const std::string& bytes) {
    std::lock_guard lock(mu_);
    if (pty_.Master() >= 0) pty_.Write(bytes);
}

std::vector<std::string> ControllerPeer::Commands() {
    std::lock_guard lock(mu_);
    return commands_;
}

int ControllerPeer::Count(const std::string& command) {
    std::lock_guard lock(mu_);
    return static_cast<int>(std::count(commands_.begin(), commands_.end(), command));
}

void ControllerPeer::Hangup() {
    hangup_ = true;
}

void ControllerPeer::Run() {
    std::string pending;
    while (!stop_) {
        // Once hangup_ is set, the master is closed under the lock, so Send and Take see Master()
        // < 0 and write nothing; the loop then only sleeps until stop_.
        if (hangup_) {
            std::lock_guard lock(mu_);
            pty_.CloseMaster();
        }
        if (pty_.Master() < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pollfd fd{pty_.Master(), POLLIN, 0};
        // A poll that times out with nothing to read marks the line quiet. SplitCommands gets that
        // flag with the buffer, and whatever it cannot split yet stays in `pending` for the next
        // round.
        const bool quiet = poll(&fd, 1, 10) == 0;
        if (!quiet) {
            char buffer[256];
            const ssize_t n = ::read(pty_.Master(), buffer, sizeof buffer);
            if (n > 0) pending.append(buffer, static_cast<std::size_t>(n));
        }
        SplitResult split = SplitCommands(pending, quiet);
        pending = split.rest;
        for (const std::string& command : split.commands) Take(command);
    }
}

void ControllerPeer::Take(const std::string& command) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(mu_);
        const ParsedCommand parsed = ParseCommand(command);
        // The second copy of a positioning changes nothing of the motion.
        if (parsed.keyword == "setPos" && std::stoll(std::string(parsed.value)) != target_) {
            // The present position is taken before target_ changes, so a new move starts where the
            // axis is: halfway through a linear move from 0 to 100, from_ becomes 50.
            from_ = PositionNow();
            target_ = std::stoll(std::string(parsed.value));
            movedAt_ = NowMs();
        }
        if (parsed.keyword != "GET_ALL") commands_.push_back(command);
        // The hook is copied under the lock and called after it is released, so a hook may call
        // SetHomed, Send or the other locked methods without blocking on mu_.
        hook = hook_;
    }
    if (hook) hook(command);
    std::lock_guard lock(mu_);
    // The report is built after the hook has run, so state the hook changed already shows in this
    // answer.
    if (command == "GET_ALL" && pty_.Master() >= 0) pty_.Write(Report());
}

std::int64_t ControllerPeer::PositionNow() {
    if (!motion_) return target_;
    // Called with mu_ held; NowMs() - movedAt_ is the time since the last accepted setPos.
    return motion_(from_, target_, NowMs() - movedAt_);
}

std::string ControllerPeer::Report() {
    return StatusReport(homed_, PositionNow(), id_);
}
