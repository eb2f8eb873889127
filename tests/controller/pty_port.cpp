/*
 * Opens a named pseudo-terminal device, writes text to it while noting the tick count before each
 * write, and closes it on destruction. ReadUntil separately gathers bytes from any descriptor
 * until a stop character appears or a deadline passes.
 */
#include "pty_port.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "platform/tick.h"

PtyPort::~PtyPort() {
    if (fd_ >= 0) close(fd_);
}

void PtyPort::OpenPort() {
    fd_ = open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open " + name_);
}

void PtyPort::WriteText(const std::string& text) {
    if (fd_ < 0) throw std::runtime_error("Port Not Open");
    // Taken before the write, and kept even when the write then throws.
    writeTicks.push_back(TickCount());
    if (write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("write failed");
}

std::string ReadUntil(int fd, char stop, int ms) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    std::string got;
    while (got.find(stop) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        // A timeout or a poll error goes round again; the deadline check above then ends the loop.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[512];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}
