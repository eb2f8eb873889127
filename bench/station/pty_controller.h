#pragma once
// A stand-in for the controller on a pseudo-terminal that the benchmark owns: it answers every
// "GET_ALL" with a status report (homed, at the position last reported) and notes when each
// command arrives, so latencies are measured at the line itself rather than in a log.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PtyController {
  public:
    using Clock = std::chrono::steady_clock;

    // Opens the pseudo-terminal and starts answering; throws when it cannot.
    PtyController();
    ~PtyController();
    PtyController(const PtyController&) = delete;
    PtyController& operator=(const PtyController&) = delete;

    // The device the station opens.
    const std::string& Device() const { return device_; }

    // Writes a status report with position `pos` in one write; later answers to the poll keep
    // reporting it. Returns the time taken just before the write.
    Clock::time_point Report(std::int32_t pos);

    // When the first byte of each "setPos" command arrived, in order.
    std::vector<Clock::time_point> PositioningArrivals() const;
    // How many polls have arrived, and when the latest did.
    std::uint64_t Polls() const { return polls_.load(); }
    Clock::time_point LastPoll() const;

  private:
    void ReadLoop();
    void Take(const char* bytes, std::size_t n, Clock::time_point at);
    void Scan();
    void WriteReport(std::int32_t pos);

    int master_ = -1;
    int slave_ = -1;  // held open so the master sees no hang-up while the station reopens
    std::string device_;
    std::atomic<bool> stop_{false};
    std::thread reader_;

    // Reader thread only: received bytes not yet scanned, with the arrival time of each.
    std::string pending_;
    std::vector<Clock::time_point> pendingAt_;

    mutable std::mutex mutex_;  // guards what follows and keeps reports whole on the line
    std::int32_t pos_ = 0;
    std::vector<Clock::time_point> positionings_;
    Clock::time_point lastPoll_{};
    std::atomic<std::uint64_t> polls_{0};
};
