#pragma once
// What the operator is told about the line to the controller, so that a position on the screen
// never passes for live when it is not: whether status reports come in, how old the last one
// is, and whether the port has been lost and is being reopened. Pure state with the times given
// by the caller (the millisecond tick counter); the station feeds it and shows what it says.
//
// The position and the homed state count as stale once status requests have gone unanswered
// for a second. Time without requests (a sequence on the line stops the poll) does not count:
// the controller was not asked. After every open they are unknown until the first report on
// the new connection.
//
// The gate asks more: a live link is an open port with a report on this connection within the
// last second, whether or not the station asked meanwhile.

#include <QString>
#include <cstdint>
#include <optional>

#include "station/attention.h"

class TLinkStatus {
  public:
    static constexpr std::uint32_t kStaleAfterMs = 1000;

    // The port opened at start-up, or opened again after it was lost.
    void Opened(std::uint32_t now);
    void Reopened(std::uint32_t now);
    // The port has gone away; `reason` says how it showed.
    void Lost(const QString& reason);
    // A status request went out; a status report came in.
    void Polled(std::uint32_t now);
    void Reported(std::uint32_t now);

    bool PortLost() const { return state_ == State::kLost; }
    bool Stale(std::uint32_t now) const;
    // The position and homed state on the screen are what the controller says now.
    bool Known(std::uint32_t now) const;
    // A positioning may rely on the reported state.
    bool Live(std::uint32_t now) const;
    // The window's line about the link, e.g. "Связь с контроллером: есть".
    QString LinkLine(std::uint32_t now) const;
    // Why the link is not live, for a refused positioning: "нет ответа 2 с", "порт потерян: …".
    QString NotLiveReason(std::uint32_t now) const;
    // The window's line about homing; a stale link never looks homed.
    QString HomedLine(std::int32_t homeOk, std::uint32_t now) const;
    // How much each line asks for attention: a port lost or not open is red, a link not known
    // to be live amber; a machine not homed, or not known to be, amber.
    TAttention LinkAttention(std::uint32_t now) const;
    TAttention HomedAttention(std::int32_t homeOk, std::uint32_t now) const;

  private:
    enum class State { kNotOpen, kOpen, kLost };

    // The link line without its head.
    QString LinkState(std::uint32_t now) const;
    // "нет ответа 2 с": how long the controller has been silent.
    QString Silence(std::uint32_t now) const;

    State state_ = State::kNotOpen;
    bool reopened_ = false;         // the present connection follows a loss
    bool reportSinceOpen_ = false;  // a report has come on the present connection
    QString reason_;
    std::optional<std::uint32_t> lastReport_;
    std::optional<std::uint32_t> firstUnanswered_;  // the first request since the last report
};
