// TCustomComPort: its links, what they hear, and the events the port waits for because of them.

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/comm.h"
#include "serial/com_port.h"

namespace {

// Each notice of a link: its slot (an on/off one or a plain one) and the events the port waits
// for only while some handler would hear them. A connection needs no event, and received bytes
// and line errors are always waited for.
struct LinkNoticeSlot {
    TLinkNotice notice;
    TComSignalEvent TComLink::*signal;
    TNotifyEvent TComLink::*event;
    TComEvents watched;
};
constexpr std::array<LinkNoticeSlot, 9> kLinkNoticeSlots = {{
    {lnConnection, &TComLink::ConnectionHandler, nullptr, {}},
    {lnCTS, &TComLink::CTSHandler, nullptr, {evCTS}},
    {lnDSR, &TComLink::DSRHandler, nullptr, {evDSR}},
    {lnRLSD, &TComLink::RLSDHandler, nullptr, {evRLSD}},
    {lnRing, nullptr, &TComLink::RingHandler, {evRing}},
    {lnRxActivity, &TComLink::RxActivityHandler, nullptr, {}},
    {lnTxActivity, &TComLink::TxActivityHandler, nullptr, {evTxEmpty}},
    {lnTxEmpty, nullptr, &TComLink::TxEmptyHandler, {evTxEmpty}},
    {lnRxFlag, nullptr, &TComLink::RxFlagHandler, {evRxFlag}},
}};
constexpr bool RowsFollowTheNotices() {
    for (std::size_t i = 0; i < kLinkNoticeSlots.size(); ++i)
        if (kLinkNoticeSlots[i].notice != static_cast<TLinkNotice>(i)) return false;
    return true;
}
static_assert(RowsFollowTheNotices(), "kLinkNoticeSlots is looked up by the notice");

const LinkNoticeSlot& SlotOf(TLinkNotice notice) {
    return kLinkNoticeSlots[notice];
}

bool HeardBy(const TComLink& link, const LinkNoticeSlot& slot) {
    return slot.signal ? static_cast<bool>(link.*slot.signal) : static_cast<bool>(link.*slot.event);
}

}  // namespace

// Links that take the received bytes read them for the port, which then does not fire OnRxChar.
void TCustomComPort::NoteLinkReaders() {
    hasLink_ = std::any_of(links_.begin(), links_.end(),
                           [](TComLink* l) { return static_cast<bool>(l->RxBytesHandler); });
}

void TCustomComPort::AttachLink(TComLink* link) {
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) {
        ReportPortError(PortErrorCode::RegFailed, 0);
    } else {
        links_.push_back(link);
        link->Attached(this);
    }
    NoteLinkReaders();
    HandlersChanged();
}

void TCustomComPort::DetachLink(TComLink* link) {
    auto it = std::find(links_.begin(), links_.end(), link);
    if (it == links_.end()) {
        ReportPortError(PortErrorCode::RegFailed, 0);
    } else {
        links_.erase(it);
        link->Detached(this);
    }
    NoteLinkReaders();
    HandlersChanged();
}

void TComLink::Attached(THandlerOwner* port) {
    ports_.push_back(port);
}

void TComLink::Detached(THandlerOwner* port) {
    std::erase(ports_, port);
}

void TComLink::HandlersChanged() {
    for (THandlerOwner* port : ports_) port->HandlersChanged();
}

TComEvents TCustomComPort::WatchedEvents() const {
    TComEvents watched{evRxChar, evError};
    const std::pair<bool, TComEvent> own[] = {
        {static_cast<bool>(OnTxEmpty), evTxEmpty}, {static_cast<bool>(OnBreak), evBreak},
        {static_cast<bool>(OnRing), evRing},       {static_cast<bool>(OnCTSChange), evCTS},
        {static_cast<bool>(OnDSRChange), evDSR},   {static_cast<bool>(OnRxFlag), evRxFlag},
        {static_cast<bool>(OnRLSDChange), evRLSD}, {static_cast<bool>(OnRx80Full), evRx80Full}};
    for (const auto& [set, event] : own)
        if (set) watched.Include(event);
    std::uint16_t bits = watched.ToBits();
    for (const LinkNoticeSlot& slot : kLinkNoticeSlots)
        if (LinksListen(slot.notice)) bits |= slot.watched.ToBits();
    return TComEvents::FromBits(bits & events_.ToBits());
}

void TCustomComPort::WatchEvents() {
    watchedMask_ = EventsToMask(WatchedEvents());
    SetCommMask(handle_, watchedMask_);  // its result is ignored, as the thread's own
}

void TCustomComPort::HandlersChanged() {
    // A pending wait ends with no events when the mask changes, and the thread waits again.
    if (threadCreated_ && EventsToMask(WatchedEvents()) != watchedMask_) WatchEvents();
}

bool TCustomComPort::LinksListen(TLinkNotice kind) const {
    const LinkNoticeSlot& slot = SlotOf(kind);
    return std::any_of(links_.begin(), links_.end(),
                       [&slot](const TComLink* link) { return HeardBy(*link, slot); });
}

void TCustomComPort::BroadcastLinkSignal(TLinkNotice kind, bool onOff) {
    const LinkNoticeSlot& slot = SlotOf(kind);
    if (!slot.signal) return;
    ForEachLink([&](TComLink& link) {
        if (link.*slot.signal) (link.*slot.signal)(this, onOff);
    });
}

void TCustomComPort::BroadcastLinkEvent(TLinkNotice kind) {
    const LinkNoticeSlot& slot = SlotOf(kind);
    if (!slot.event) return;
    ForEachLink([&](TComLink& link) {
        if (link.*slot.event) (link.*slot.event)(this);
    });
}

void TCustomComPort::BroadcastTxBytes(const char* buffer, std::int32_t count) {
    ForEachLink([&](TComLink& link) {
        if (link.TxBytesHandler) link.TxBytesHandler(this, buffer, count);
    });
}
