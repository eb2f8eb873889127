/*
 * Keeps the link's condition as plain fields. The station updates them as the port opens, is lost,
 * is polled and reports, passing the tick count each time. Stale counts from the first unanswered
 * poll. Known also needs a report on this connection. Live instead counts from the last report, so
 * it ignores pauses in polling. The texts and attention levels are built from these answers, so a
 * port that is not open shows red and an unconfirmed link shows amber.
 */
#include "station/link_status.h"

void TLinkStatus::Opened(std::uint32_t now) {
    state_ = State::kOpen;
    reopened_ = false;
    // A new connection trusts no report from before it, until one arrives on it.
    reportSinceOpen_ = false;
    // Start-up has just asked for a report.
    firstUnanswered_ = now;
}

void TLinkStatus::Reopened(std::uint32_t now) {
    Opened(now);
    reopened_ = true;
}

void TLinkStatus::Lost(const QString& reason) {
    state_ = State::kLost;
    reason_ = reason;
    firstUnanswered_.reset();
}

void TLinkStatus::Polled(std::uint32_t now) {
    // Only the earliest unanswered request is kept, so later polls do not restart the count.
    if (!firstUnanswered_) firstUnanswered_ = now;
}

void TLinkStatus::Reported(std::uint32_t now) {
    lastReport_ = now;
    firstUnanswered_.reset();
    reportSinceOpen_ = true;
}

bool TLinkStatus::Stale(std::uint32_t now) const {
    if (state_ != State::kOpen) return true;
    // Unsigned differences stay right across the tick counter's wrap.
    return firstUnanswered_ && now - *firstUnanswered_ >= kStaleAfterMs;
}

bool TLinkStatus::Known(std::uint32_t now) const {
    return state_ == State::kOpen && reportSinceOpen_ && !Stale(now);
}

bool TLinkStatus::Live(std::uint32_t now) const {
    // lastReport_ always holds a value here, because only Reported sets reportSinceOpen_ and it
    // sets lastReport_ too. For example, with the last report at 5000, now 5999 is live and 6000
    // is not.
    return state_ == State::kOpen && reportSinceOpen_ && now - *lastReport_ < kStaleAfterMs;
}

QString TLinkStatus::LinkLine(std::uint32_t now) const {
    return QStringLiteral("Связь с контроллером: ") + LinkState(now);
}

QString TLinkStatus::LinkState(std::uint32_t now) const {
    switch (state_) {
        case State::kNotOpen:
            return QStringLiteral("порт не открыт");
        case State::kLost:
            return QStringLiteral("порт потерян: ") + reason_;
        case State::kOpen:
            break;
    }
    if (!Stale(now)) {
        if (reportSinceOpen_) return QStringLiteral("есть");
        return reopened_ ? QStringLiteral("восстановлена") : QStringLiteral("ожидание ответа");
    }
    return Silence(now);
}

QString TLinkStatus::Silence(std::uint32_t now) const {
    if (!lastReport_) return QStringLiteral("нет ответа");
    // Seconds are truncated: 2700 ms of silence shows as 2.
    return QStringLiteral("нет ответа %1 с").arg((now - *lastReport_) / 1000);
}

QString TLinkStatus::HomedLine(std::int32_t homeOk, std::uint32_t now) const {
    const QString head = QStringLiteral("Обнуление: ");
    if (!Known(now)) return head + QStringLiteral("неизвестно");
    return head + (homeOk != 0 ? QStringLiteral("выполнено") : QStringLiteral("не выполнено"));
}

TAttention TLinkStatus::LinkAttention(std::uint32_t now) const {
    if (state_ != State::kOpen) return TAttention::kRed;
    return Known(now) ? TAttention::kNone : TAttention::kAmber;
}

TAttention TLinkStatus::HomedAttention(std::int32_t homeOk, std::uint32_t now) const {
    return Known(now) && homeOk != 0 ? TAttention::kNone : TAttention::kAmber;
}

QString TLinkStatus::NotLiveReason(std::uint32_t now) const {
    if (state_ != State::kOpen) return LinkState(now);
    if (!reportSinceOpen_) return QStringLiteral("ответа ещё не было");
    return Silence(now);
}
