#pragma once
// Runs ctlsim for one test: starts it, learns its device path, stops it with SIGTERM.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class CtlsimProcess {
  public:
    // Starts ctlsim with `args`; fails the test (throws) when no device path comes within 10 s.
    explicit CtlsimProcess(const std::vector<std::string>& args);
    ~CtlsimProcess();
    CtlsimProcess(const CtlsimProcess&) = delete;
    CtlsimProcess& operator=(const CtlsimProcess&) = delete;

    const std::string& device() const { return device_; }
    // Sends SIGTERM and returns the exit status (as from waitpid).
    int Stop();
    // Waits up to `timeoutMs` for it to end by itself; its exit status, or -1 while it runs.
    int WaitForExit(int timeoutMs);

  private:
    pid_t pid_ = -1;
    std::string device_;
};

struct LogLine {
    std::uint64_t ms;
    std::string text;
};

// The command log of ctlsim, read once its `count` lines are there (waits up to `wait`).
std::vector<LogLine> ReadCommandLog(const std::string& path, std::size_t count,
                                    std::chrono::milliseconds wait = std::chrono::seconds(10));
