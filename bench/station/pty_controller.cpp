/*
 * Plays the controller on a pseudo-terminal: a reader thread polls the master side, queues every
 * received byte with its own arrival time, and scans the queue for the two command keywords. A
 * poll is answered at once with a report of the last position; a positioning command only has its
 * first byte's time recorded. Report writes from the benchmark's thread under the same mutex that
 * the reader's answers take, so two reports never interleave on the line. The thread starts last
 * in the constructor, and the destructor stops and joins it before closing either descriptor.
 */
#include "pty_controller.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>

#include "sim_controller.h"

namespace {

constexpr std::string_view kPoll = "GET_ALL";
constexpr std::string_view kPositioning = "setPos";

}  // namespace

PtyController::PtyController() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    device_ = ptsname(master_);
    slave_ = open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) throw std::runtime_error("cannot open " + device_);
    // Raw until the station configures the line, so nothing is echoed back meanwhile.
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    reader_ = std::thread([this] { ReadLoop(); });
}

PtyController::~PtyController() {
    // The reader checks stop_ after each poll, which times out after 50 ms, so the join waits
    // about one round at most.
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
}

PtyController::Clock::time_point PtyController::Report(std::int32_t pos) {
    std::lock_guard lock(mutex_);
    pos_ = pos;
    const auto at = Clock::now();
    WriteReport(pos);
    return at;
}

std::vector<PtyController::Clock::time_point> PtyController::PositioningArrivals() const {
    std::lock_guard lock(mutex_);
    return positionings_;
}

PtyController::Clock::time_point PtyController::LastPoll() const {
    std::lock_guard lock(mutex_);
    return lastPoll_;
}

void PtyController::ReadLoop() {
    char buf[256];
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        // A timeout or an event other than readable input just loops back to check stop_.
        if (poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) continue;
        const ssize_t n = read(master_, buf, sizeof buf);
        const auto at = Clock::now();
        if (n > 0) Take(buf, static_cast<std::size_t>(n), at);
    }
}

void PtyController::Take(const char* bytes, std::size_t n, Clock::time_point at) {
    pending_.append(bytes, n);
    // One time per byte keeps pendingAt_ index-aligned with pending_, so a keyword's index also
    // gives its first byte's arrival.
    pendingAt_.insert(pendingAt_.end(), n, at);
    Scan();
}

// Commands carry no terminator; the keywords are found wherever they stand in the stream.
void PtyController::Scan() {
    for (;;) {
        const auto poll = pending_.find(kPoll);
        const auto positioning = pending_.find(kPositioning);
        if (poll == std::string::npos && positioning == std::string::npos) break;
        std::size_t end = 0;
        std::lock_guard lock(mutex_);
        // The earlier keyword is handled first; npos is the largest value, so a keyword that was
        // not found never wins. For "xsetPosGET_ALL", setPos at 1 precedes GET_ALL at 7.
        if (positioning < poll) {
            positionings_.push_back(pendingAt_[positioning]);
            end = positioning + kPositioning.size();
        } else {
            lastPoll_ = pendingAt_[poll];
            ++polls_;
            // Called with mutex_ held, like Report, so the answer cannot interleave with a report
            // written from another thread.
            WriteReport(pos_);
            end = poll + kPoll.size();
        }
        pending_.erase(0, end);
        pendingAt_.erase(pendingAt_.begin(), pendingAt_.begin() + static_cast<long>(end));
    }
    // Keep only what could still be the start of a keyword.
    const std::size_t keep = kPoll.size() - 1;
    if (pending_.size() > keep) {
        const std::size_t drop = pending_.size() - keep;
        pending_.erase(0, drop);
        pendingAt_.erase(pendingAt_.begin(), pendingAt_.begin() + static_cast<long>(drop));
    }
}

void PtyController::WriteReport(std::int32_t pos) {
    const std::string report = StatusReport(true, pos, "B");
    // A pseudo-terminal takes a report this short whole; a short write would only skew a sample.
    [[maybe_unused]] ssize_t written = write(master_, report.data(), report.size());
}
