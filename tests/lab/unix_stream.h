#pragma once
// A line-based client of a Unix stream socket, with deadlines: how the lab talks to QEMU's
// monitor and to the agent in the machine.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class UnixStream {
  public:
    using Clock = std::chrono::steady_clock;

    // Connects to `path`, trying again until it is there or `deadline`; `keepTrying` is asked
    // between tries (false: give up at once, say because the server has ended). Throws
    // std::runtime_error when no connection comes.
    UnixStream(const std::string& path, Clock::time_point deadline,
               const std::function<bool()>& keepTrying);
    ~UnixStream();
    UnixStream(const UnixStream&) = delete;
    UnixStream& operator=(const UnixStream&) = delete;

    // Sends all of `text`; throws std::runtime_error when the peer has gone.
    void Send(const std::string& text);
    // The next line without its line end, or nothing at the deadline or at the end of the stream.
    std::optional<std::string> ReadLine(Clock::time_point deadline);

  private:
    int fd_ = -1;
    std::string buffer_;
};
