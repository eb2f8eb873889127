#pragma once
// The host's side of the command agent in the lab machine (guest/agent.sh): one command at a
// time over a virtio-serial port, each answered with its output and exit code.

#include <string>

#include "unix_stream.h"

struct GuestResult {
    int exitCode = -1;   // as sh reports it; 124 when the time limit ended the command
    std::string output;  // standard output and standard error together
};

class GuestShell {
  public:
    // Connects to QEMU's end of the port (see UnixStream).
    GuestShell(const std::string& socketPath, UnixStream::Clock::time_point deadline,
               const std::function<bool()>& keepTrying);

    // Waits for the agent's greeting; false when it has not come by `deadline`.
    bool WaitUntilReady(UnixStream::Clock::time_point deadline);
    // Runs `command` with sh in the machine, ended there after `limitSeconds`. Throws
    // std::runtime_error when the agent does not answer (the machine has stopped).
    GuestResult Run(const std::string& command, int limitSeconds);

  private:
    UnixStream stream_;
};
