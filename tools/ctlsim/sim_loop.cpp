#include "sim_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace {

// A command whose value may still grow is complete after this much silence. The station leaves
// at least 100 ms between the commands of a sequence.
constexpr std::uint64_t kQuietMs = 30;
// The drop fault closes the line this long after the start.
constexpr std::uint64_t kDropAfterMs = 3000;

std::uint64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + ts.tv_nsec;
}

}  // namespace

SimLoop::SimLoop(const SimOptions& options, ControllerLine& line, int signalFd)
    : options_(options),
      line_(line),
      signalFd_(signalFd),
      model_(options.id, options.homingMs),
      startNs_(MonotonicNs()),
      random_(std::random_device{}()) {
    if (!options_.log.empty()) {
        log_.reset(::open(options_.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (log_.get() < 0) throw std::system_error(errno, std::generic_category(), options_.log);
    }
    if (options_.fault == LineFault::kMalformed) model_.SetReportFault(ReportFault::kMalformed);
}

std::uint64_t SimLoop::NowMs() const {
    return (MonotonicNs() - startNs_) / 1000000;
}

// Until the earliest thing that is due without input: the end of a command by silence, the
// drop of the line. Nothing due: wait for input alone.
int SimLoop::PollTimeoutMs() {
    const std::uint64_t now = NowMs();
    std::uint64_t wait = UINT64_MAX;
    auto until = [&](std::uint64_t due) { wait = std::min(wait, due > now ? due - now : 0); };
    if (!input_.empty()) until(lastByteMs_ + kQuietMs);
    if (options_.fault == LineFault::kDrop && line_.open()) until(kDropAfterMs);
    return wait == UINT64_MAX ? -1 : static_cast<int>(wait);
}

void SimLoop::Run() {
    for (;;) {
        pollfd fds[2] = {{signalFd_, POLLIN, 0}, {line_.fd(), POLLIN, 0}};
        const int n = poll(fds, line_.open() ? 2 : 1, PollTimeoutMs());
        if (n < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        if (fds[0].revents) return;
        if (line_.open() && fds[1].revents) ReadLine();

        const std::uint64_t now = NowMs();
        if (!input_.empty() && now >= lastByteMs_ + kQuietMs)
            for (const TimedCommand& c : input_.Take(true)) Handle(c);
        if (options_.fault == LineFault::kDrop && line_.open() && now >= kDropAfterMs)
            line_.close();
    }
}

void SimLoop::ReadLine() {
    char buf[4096];
    const ssize_t got = ::read(line_.fd(), buf, sizeof buf);
    // A pseudo-terminal's held slave keeps hang-ups away; a device whose far end has gone ends
    // the simulator, as any other failure does, rather than making poll() spin.
    if (got < 0 && errno != EAGAIN && errno != EINTR)
        throw std::system_error(errno, std::generic_category(), "read");
    if (got == 0) throw std::runtime_error("the line hung up");
    if (got <= 0) return;
    lastByteMs_ = NowMs();
    input_.Append(buf, static_cast<std::size_t>(got), lastByteMs_);
    for (const TimedCommand& c : input_.Take(false)) Handle(c);
}

void SimLoop::Handle(const TimedCommand& command) {
    LogCommand(command);
    std::optional<std::string> reply = model_.Receive(command.text, command.ms);
    if (!reply || options_.fault == LineFault::kSilent) return;
    if (options_.fault == LineFault::kGarbage) Send(Garbage());
    Send(*reply);
}

void SimLoop::Send(const std::string& bytes) {
    // A station that does not read leaves the line full; its report is then lost, as on a wire.
    if (line_.open()) (void)!::write(line_.fd(), bytes.data(), bytes.size());
}

// Random bytes that never frame a packet, so each report still arrives whole.
std::string SimLoop::Garbage() {
    std::uniform_int_distribution<int> length(1, 24), byte(0, 255);
    std::string out;
    for (int n = length(random_); n > 0; --n) {
        char c = static_cast<char>(byte(random_));
        if (c != '<' && c != '>') out += c;
    }
    return out;
}

void SimLoop::LogCommand(const TimedCommand& command) {
    if (log_.get() < 0) return;
    std::string line = std::to_string(command.ms) + "\t" + command.text + "\n";
    (void)!::write(log_.get(), line.data(), line.size());
}
