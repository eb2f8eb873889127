#pragma once
// A program running in the background in the lab machine (guest/start.sh), with its output in
// a file there. Killed when the object goes, so a failed test leaves no program holding a port.

#include <optional>
#include <string>

#include "lab_machine.h"

class GuestProcess {
  public:
    // Starts `command` (words for sh, quoted by the caller) in `folder` under `name` (a plain
    // word).
    GuestProcess(LabMachine& lab, std::string name, const std::string& folder,
                 const std::string& command);
    ~GuestProcess();
    GuestProcess(const GuestProcess&) = delete;
    GuestProcess& operator=(const GuestProcess&) = delete;

    // Sends SIGTERM; its exit status, or nothing when it has not ended after `seconds`.
    std::optional<int> Stop(int seconds);
    // The share of one CPU it used over the next `seconds`.
    double CpuShare(int seconds);
    // Its output so far.
    std::string Output();
    // The number of its output lines that contain `text`.
    int CountLines(const std::string& text);
    // True once a line of its output contains `text`, within `seconds`.
    bool WaitForOutput(const std::string& text, int seconds);

  private:
    std::string File(const char* suffix) const;
    GuestResult RunScript(const char* script, int seconds);

    LabMachine& lab_;
    std::string name_;
    bool running_ = true;
};

// `text` as one word for sh.
std::string ShellQuote(const std::string& text);
// A helper script of tests/lab/guest by its path in the guest (the host's root is its root).
std::string GuestScriptPath(const std::string& name);
// A command that runs that script with sh.
std::string GuestScript(const std::string& name);
