#pragma once
// A pseudo-terminal for tests: the test holds the master side, the code under test opens the
// slave by its path like any serial device.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

class PtyPair {
  public:
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            path_ = ptsname(master_);
        // Raw on the master side too, so bytes pass unchanged both ways.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() { CloseMaster(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& Path() const { return path_; }
    int Master() const { return master_; }
    bool Ok() const { return master_ >= 0 && !path_.empty(); }

    void Write(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n > 0)
                bytes.remove_prefix(static_cast<size_t>(n));
            else
                WaitFor(POLLOUT, 5000);
        }
    }
    // Reads until `count` bytes came or the deadline passed.
    std::string Read(size_t count, int timeoutMs = 5000) {
        std::string out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
            char buffer[256];
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0)
                out.append(buffer, static_cast<size_t>(n));
            else
                WaitFor(POLLIN, 50);
        }
        return out;
    }
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

  private:
    void WaitFor(short events, int ms) {
        pollfd fd{master_, events, 0};
        poll(&fd, 1, ms);
    }
    int master_ = -1;
    std::string path_;
};
