/*
 * Opens the device once in the constructor, switches it to raw mode and closes the descriptor only
 * in the destructor; copying is deleted so one object owns each descriptor.
 */
#pragma once
// A terminal device held open, set raw, for as long as the object lives.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

class HeldTerminal {
  public:
    explicit HeldTerminal(const std::string& path)
        : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
        termios t{};
        if (fd_ < 0 || tcgetattr(fd_, &t) != 0) {
            // errno is read before close can change it, so the message names the failure of open
            // or tcgetattr.
            const std::string reason = std::strerror(errno);
            if (fd_ >= 0) close(fd_);
            throw std::runtime_error("cannot hold " + path + ": " + reason);
        }
        cfmakeraw(&t);
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~HeldTerminal() { close(fd_); }
    HeldTerminal(const HeldTerminal&) = delete;
    HeldTerminal& operator=(const HeldTerminal&) = delete;

  private:
    int fd_;
};
