/*
 * Connects to a Unix stream socket, retrying until a deadline, then writes whole strings and reads
 * newline-ended lines. ReadLine keeps the bytes after the last newline in buffer_ between calls,
 * so a line split across reads, or cut off by a deadline, is finished by a later call.
 */
#include "unix_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

int MillisecondsUntil(UnixStream::Clock::time_point deadline) {
    // Rounds up, so 0.3 ms left waits 1 ms instead of polling with 0 before the deadline; a
    // deadline already passed gives 0, an immediate poll.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - UnixStream::Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

UnixStream::UnixStream(const std::string& path, Clock::time_point deadline,
                       const std::function<bool()>& keepTrying) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room in sun_path for the NUL that strcpy writes after it.
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + path);
    std::strcpy(address.sun_path, path.c_str());
    for (;;) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
        if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return;
        // A socket whose connect failed is closed, and a new one is made on the next try.
        close(fd_);
        fd_ = -1;
        if (Clock::now() >= deadline || !keepTrying())
            throw std::runtime_error("cannot connect to " + path);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

UnixStream::~UnixStream() {
    if (fd_ >= 0) close(fd_);
}

void UnixStream::Send(const std::string& text) {
    for (std::size_t sent = 0; sent < text.size();) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw std::runtime_error("the peer has gone: " + std::string(std::strerror(errno)));
        sent += static_cast<std::size_t>(n);
    }
}

std::optional<std::string> UnixStream::ReadLine(Clock::time_point deadline) {
    for (;;) {
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // End of stream; any partial line stays in buffer_.
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}
