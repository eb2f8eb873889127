#pragma once
// A controller played by the test on a pseudo-terminal, on a thread of its own, so that it
// answers while the station pauses inside a handler (between the two copies of a positioning,
// say). It answers every "GET_ALL" with a report of its present state; the test sets the state,
// the axis's motion and a hook that runs for every command received.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_pair.h"

class ControllerPeer {
  public:
    // The axis: the position in units `ms` after the last "setPos" to `target`, begun at `from`.
    using Motion = std::function<std::int64_t(std::int64_t from, std::int64_t target,
                                              std::uint64_t ms)>;

    ControllerPeer();
    ~ControllerPeer();
    ControllerPeer(const ControllerPeer&) = delete;
    ControllerPeer& operator=(const ControllerPeer&) = delete;

    const std::string& Path() const { return pty_.Path(); }

    void SetHomed(bool homed);
    void SetId(const std::string& id);
    // Without a motion the axis jumps to every target at once.
    void SetMotion(Motion motion);
    // Runs on the peer's thread for every command received, before it is answered.
    void OnCommand(std::function<void(const std::string&)> hook);
    // Sends bytes of its own (a report the test makes up).
    void Send(const std::string& bytes);
    // The line goes dead, as a cable pulled out: the station's device hangs up.
    void Hangup();

    // The commands received so far, polls left out; how often `command` came.
    std::vector<std::string> Commands();
    int Count(const std::string& command);

  private:
    void Run();
    void Take(const std::string& command);
    std::int64_t PositionNow();
    std::string Report();

    PtyPair pty_;
    std::mutex mu_;
    bool homed_ = true;
    std::string id_ = "PEER-1";
    std::int64_t from_ = 0, target_ = 0;
    std::uint64_t movedAt_ = 0;  // ms on the peer's clock when the last setPos came
    Motion motion_;
    std::function<void(const std::string&)> hook_;
    std::vector<std::string> commands_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hangup_{false};
    std::thread thread_;
};
