#pragma once
// Turns SIGINT and SIGTERM into a call on the main thread, so that comterm leaves its event
// loop and closes the port the ordinary way instead of dying inside a signal handler.

#include <QSocketNotifier>
#include <csignal>
#include <functional>
#include <memory>

class StopSignals {
  public:
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    int fds_[2] = {-1, -1};  // the handler writes into [1]; the event loop watches [0]
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onStop_;
};
