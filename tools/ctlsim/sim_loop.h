#pragma once
// The simulator's main loop: reads the line, cuts commands, logs them, lets the model answer,
// and applies the fault switch. It waits in poll() and never spins.

#include <cstdint>
#include <random>
#include <string>

#include "controller_line.h"
#include "options.h"
#include "sim_controller.h"
#include "timed_input.h"

class SimLoop {
  public:
    SimLoop(const SimOptions& options, ControllerLine& line, int signalFd);
    // Runs until the signal descriptor becomes readable.
    void Run();

  private:
    std::uint64_t NowMs() const;
    int PollTimeoutMs();
    void ReadLine();
    void Handle(const TimedCommand& command);
    void Send(const std::string& bytes);
    std::string Garbage();
    void LogCommand(const TimedCommand& command);

    SimOptions options_;
    ControllerLine& line_;
    int signalFd_;
    UniqueFd log_;
    SimController model_;
    TimedInput input_;
    std::uint64_t startNs_;
    std::uint64_t lastByteMs_ = 0;
    std::mt19937 random_;
};
