#pragma once
// The simulated motion controller: keeps the configuration it was sent, homes on "goHOME" and
// moves its axis toward each "setPos" target once homed. Time comes in from outside (ms since
// start), so the model runs the same under a test as on the line.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// A whole status report as a controller sends it: "<GET_ALL;getIn=00000;home_ok=H;Pos=P;ID=...>".
std::string StatusReport(bool homed, std::int64_t pos, std::string_view id);

// How the status reports are spoiled, if at all.
enum class ReportFault { kNone, kMalformed };

class SimController {
  public:
    SimController(std::string id, std::uint64_t homingMs);

    // Takes one received command at time `nowMs`. Returns the status report packet (with its
    // "<" and ">") when the command asks for one.
    std::optional<std::string> Receive(std::string_view command, std::uint64_t nowMs);

    // "<GET_ALL;getIn=00000;home_ok=H;Pos=P;ID=...>" as of `nowMs`.
    std::string Report(std::uint64_t nowMs);

    void SetReportFault(ReportFault fault) { fault_ = fault; }

    bool HomeOk(std::uint64_t nowMs);
    std::int64_t Position(std::uint64_t nowMs);
    // The last value received with a keyword, empty when none came.
    std::string Setting(std::string_view keyword) const;

  private:
    void Advance(std::uint64_t nowMs);
    std::string MalformedReport();

    std::string id_;
    std::uint64_t homingMs_;
    ReportFault fault_ = ReportFault::kNone;
    std::map<std::string, std::string, std::less<>> settings_;

    bool homed_ = false;
    std::optional<std::uint64_t> homingDoneAt_;
    long double position_ = 0;  // units
    long double target_ = 0;
    std::uint64_t lastMs_ = 0;
    unsigned malformedCount_ = 0;
};
