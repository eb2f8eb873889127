#include "station/link_status.h"

void TLinkStatus::Opened(std::uint32_t now) {
    state_ = State::kOpen;
    reopened_ = false;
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
    if (!firstUnanswered_) firstUnanswered_ = now;
}

void TLinkStatus::Reported(std::uint32_t now) {
    lastReport_ = now;
    firstUnanswered_.reset();
    reopened_ = false;
}

bool TLinkStatus::Stale(std::uint32_t now) const {
    if (state_ != State::kOpen) return true;
    // Unsigned differences stay right across the tick counter's wrap.
    return firstUnanswered_ && now - *firstUnanswered_ >= kStaleAfterMs;
}

QString TLinkStatus::LinkLine(std::uint32_t now) const {
    const QString head = QStringLiteral("Связь с контроллером: ");
    switch (state_) {
        case State::kNotOpen:
            return head + QStringLiteral("порт не открыт");
        case State::kLost:
            return head + QStringLiteral("порт потерян: ") + reason_;
        case State::kOpen:
            break;
    }
    if (!Stale(now)) {
        if (reopened_) return head + QStringLiteral("восстановлена");
        return head + (lastReport_ ? QStringLiteral("есть") : QStringLiteral("ожидание ответа"));
    }
    if (!lastReport_) return head + QStringLiteral("нет ответа");
    return head + QStringLiteral("нет ответа %1 с").arg((now - *lastReport_) / 1000);
}

QString TLinkStatus::HomedLine(std::int32_t homeOk, std::uint32_t now) const {
    const QString head = QStringLiteral("Обнуление: ");
    if (Stale(now)) return head + QStringLiteral("неизвестно");
    return head + (homeOk != 0 ? QStringLiteral("выполнено") : QStringLiteral("не выполнено"));
}
