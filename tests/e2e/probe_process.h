#pragma once
// Runs station_probe for a drill: its output lines as they come, its end by closing its input or
// by SIGKILL.

#include <sys/types.h>

#include <string>
#include <vector>

class ProbeProcess {
  public:
    explicit ProbeProcess(const std::vector<std::string>& args);
    ~ProbeProcess();
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    // Reads output until a line equal to `line` (from line number `from` on) or the deadline;
    // false at the deadline or end.
    bool WaitForLine(const std::string& line, int timeoutMs = 30000, size_t from = 0);
    // Every line read so far.
    const std::vector<std::string>& Lines() const { return lines_; }
    // The lines that begin with `prefix` + TAB, without that prefix.
    std::vector<std::string> Tagged(const std::string& prefix) const;

    // Writes one line to its standard input.
    void Send(const std::string& line);

    // Kills it at once, as a power cut or the task manager would.
    void Kill();
    // Closes its input, which ends it, and returns its exit status.
    int Finish();

  private:
    bool ReadSome(int timeoutMs);

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
};
