/*
 * Models the controller against time given by the caller. Each query first calls Advance, which
 * either finishes a homing that is due or moves position_ toward target_ at the stored setSpeed.
 * Receive stores each keyword's value, starts homing on goHOME and accepts setPos only once homed.
 * GET_ALL yields a report, which cycles through spoiled forms under the malformed fault.
 */
#include "sim_controller.h"

#include <cmath>

#include "command_splitter.h"
#include "text/numtext.h"

namespace {

// Used when no speed came, or one that is not a positive whole number.
constexpr long double kDefaultUnitsPerSecond = 100000;

// The controller reads its numbers with surrounding blanks, as a stored speed may carry them.
std::optional<long double> ReadInteger(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    try {
        // Any exception from ParseInt32 maps to no value, so text it rejects, such as "12a",
        // counts as absent.
        return static_cast<long double>(ParseInt32(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

SimController::SimController(std::string id, std::uint64_t homingMs)
    : id_(std::move(id)), homingMs_(homingMs) {}

std::optional<std::string> SimController::Receive(std::string_view command, std::uint64_t nowMs) {
    Advance(nowMs);
    const ParsedCommand c = ParseCommand(command);
    if (c.keyword.empty()) return std::nullopt;
    if (c.keyword == "GET_ALL") return Report(nowMs);
    settings_[std::string(c.keyword)] = std::string(c.value);
    if (c.keyword == "goHOME") {
        homed_ = false;
        homingDoneAt_ = nowMs + homingMs_;
    } else if (c.keyword == "setPos" && homed_) {
        // An axis that has not found its home does not move.
        if (auto t = ReadInteger(c.value)) target_ = *t;
    }
    return std::nullopt;
}

void SimController::Advance(std::uint64_t nowMs) {
    // A clock that steps back is held at lastMs_, so the subtraction nowMs - lastMs_ below never
    // wraps.
    if (nowMs < lastMs_) nowMs = lastMs_;
    if (homingDoneAt_ && nowMs >= *homingDoneAt_) {
        // Homing ends at the home offset the controller was given.
        homed_ = true;
        homingDoneAt_.reset();
        // The target is reset along with the position, so the axis rests at the home offset until
        // the next setPos.
        position_ = target_ = ReadInteger(Setting("setZERO")).value_or(0);
        lastMs_ = nowMs;
        return;
    }
    if (homed_ && position_ != target_) {
        long double speed = ReadInteger(Setting("setSpeed")).value_or(0);
        if (speed <= 0) speed = kDefaultUnitsPerSecond;
        // At setSpeed 2000 and 50 ms since the last call, the step is 2000 * 50 / 1000 = 100
        // units. A gap of 60 then snaps to the target, while a gap of -300 moves the position down
        // by 100.
        const long double step = speed * static_cast<long double>(nowMs - lastMs_) / 1000;
        const long double gap = target_ - position_;
        position_ = std::fabs(gap) <= step ? target_ : position_ + std::copysign(step, gap);
    }
    lastMs_ = nowMs;
}

bool SimController::HomeOk(std::uint64_t nowMs) {
    Advance(nowMs);
    return homed_;
}

std::int64_t SimController::Position(std::uint64_t nowMs) {
    Advance(nowMs);
    return static_cast<std::int64_t>(std::llround(position_));
}

std::string SimController::Setting(std::string_view keyword) const {
    auto it = settings_.find(keyword);
    return it == settings_.end() ? std::string() : it->second;
}

std::string StatusReport(bool homed, std::int64_t pos, std::string_view id) {
    return "<GET_ALL;getIn=00000;home_ok=" + std::string(homed ? "1" : "0") +
           ";Pos=" + std::to_string(pos) + ";ID=" + std::string(id) + ">";
}

std::string SimController::Report(std::uint64_t nowMs) {
    if (fault_ == ReportFault::kMalformed) return MalformedReport();
    return StatusReport(HomeOk(nowMs), Position(nowMs), id_);
}

// Empty values and values that are no numbers, in turn.
std::string SimController::MalformedReport() {
    static const char* const kReports[] = {
        "<GET_ALL;getIn=;home_ok=;Pos=;ID=>",
        "<GET_ALL;getIn=0x0z0;home_ok=y;Pos=12a4;ID=",
        "<GET_ALL;getIn=00000;home_ok=1;Pos=;ID=",
        "<GET_ALL;getIn=00000;home_ok=-;Pos=0;ID=",
    };
    // The counter cycles through the four reports, one per GET_ALL, so the fifth request gets the
    // first report again.
    const char* r = kReports[malformedCount_++ % std::size(kReports)];
    // A report without its closing ">" gets the real ID and ">" appended.
    return std::string(r) + (std::string_view(r).ends_with(">") ? "" : id_ + ">");
}
