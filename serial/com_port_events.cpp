// TCustomComPort: event dispatch, one routine per event, and the hand-overs of the event thread.

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/comm.h"
#include "platform/hidden_window.h"
#include "platform/last_error.h"
#include "platform/main_thread.h"
#include "serial/com_port.h"
#include "serial/com_thread.h"

namespace {
// A static_assert checks this table against kComEventOrder, so reordering one without the other
// fails to compile.
constexpr std::array<TCustomComPort::EventRoutine, 10> kRoutines = {{
    {evError, &TCustomComPort::ProcessError},
    {evRxChar, &TCustomComPort::ProcessRxChar},
    {evTxEmpty, &TCustomComPort::ProcessTxEmpty},
    {evBreak, &TCustomComPort::ProcessBreak},
    {evRing, &TCustomComPort::ProcessRing},
    {evCTS, &TCustomComPort::ProcessCTSChange},
    {evDSR, &TCustomComPort::ProcessDSRChange},
    {evRxFlag, &TCustomComPort::ProcessRxFlag},
    {evRLSD, &TCustomComPort::ProcessRLSDChange},
    {evRx80Full, &TCustomComPort::ProcessRx80Full},
}};
constexpr bool RoutinesInServiceOrder() {
    for (std::size_t i = 0; i < kRoutines.size(); ++i)
        if (kRoutines[i].event != kComEventOrder[i]) return false;
    return true;
}
static_assert(RoutinesInServiceOrder(), "a batch is serviced in kComEventOrder");
}  // namespace

// connected_ is checked before each routine, so a handler that closes the port skips the rest of
// the batch.
void TCustomComPort::DeliverEvents(TComEvents events) {
    for (const EventRoutine& r : kRoutines) {
        if (!connected_) return;  // a handler closed the port
        if (events.Contains(r.event)) (this->*r.process)();
    }
}

// A handler's exception is caught here so the hand-over returns normally. The error is posted to
// the main thread, and the next batch is still delivered.
void TCustomComPort::EventsArrived(TComEvents events) {
    try {
        DeliverEvents(events);
    } catch (...) {
        ReportLater(std::current_exception());
    }
}

void TCustomComPort::DeviceLost(std::int32_t osError) {
    try {
        ProcessDeviceLost(osError);
    } catch (...) {
        ReportLater(std::current_exception());
    }
}

// The lambda captures a weak token; this is used only while the token is alive, that is, while the
// port still exists.
void TCustomComPort::ReportLater(std::exception_ptr error) {
    PostToMainThread([this, token = LifeToken(), error] {
        if (!token.expired()) HandleApplicationException(this, error);
    });
}

// The call now running is recorded for DestroyEventThread, and the previous one is kept. The
// guard's destructor restores it even when work throws, so a nested hand-over, from a handler
// serving the message queue, leaves the outer one recorded again.
void TCustomComPort::ServeHandOver(const std::function<void()>& work) {
    struct Serving {
        TQueuedCall*& slot;
        TQueuedCall* outer;
        ~Serving() { slot = outer; }
    } serving{servedHandOver_, std::exchange(servedHandOver_, RunningCall())};
    work();
}

// Other messages go to the default procedure, or return 0 once the window has gone.
std::intptr_t TCustomComPort::SyncWindowProc(std::uint32_t message, std::uintptr_t wParam,
                                             std::intptr_t lParam) {
    if (message != WM_COMEVENT) return window_ ? window_->DefaultProc(message, wParam, lParam) : 0;
    try {
        // Replying first lets the sending event thread resume before any handler runs.
        if (InSendMessage()) ReplyMessage(0);
        if (connected_) {
            for (const EventRoutine& r : kRoutines)
                if (ComEventBit(r.event) == wParam) (this->*r.process)();
        }
    } catch (...) {
        HandleApplicationException(this, std::current_exception());
    }
    return 0;
}

// Two paths exist. When no link reads and triggersOnRxChar_ is set, only the waiting count is
// reported and OnRxChar reads for itself. Otherwise the bytes are taken here and handed out.
void TCustomComPort::ProcessRxChar() {
    const bool linkReads = std::any_of(links_.begin(), links_.end(), [](const TComLink* l) {
        return static_cast<bool>(l->RxBytesHandler);
    });
    if (!linkReads && triggersOnRxChar_) {
        // Nobody reads for the port: OnRxChar gets the count and reads for itself.
        const std::int32_t count = ReceivedCount();
        if (count > 0) {
            BroadcastLinkSignal(lnRxActivity, true);
            FireRxChar(count);
        }
        return;
    }
    // OnRxBuf, then each link, get all the bytes that wait, taken in one step into one block
    // that lives for this event only. The block is the port's spare one, lent out for the
    // event: a handler that serves the message queue meanwhile gets a fresh one.
    RxBlock block = std::move(spareBlock_);
    // If taking fails and the error handler returns, the block may be empty; then nothing fires,
    // but the block is still returned.
    if (!TakeReceivedBytes(handle_, block))
        ReportPortError(PortErrorCode::ReadFailed, GetLastError());
    const auto count = static_cast<std::int32_t>(block.size());
    if (count > 0) {
        BroadcastLinkSignal(lnRxActivity, true);
        // A device gone after these bytes holds nothing more: the bytes still go out.
        DWORD errors = 0;
        COMSTAT status{};
        // An activity-off notice is sent only when some link listens and nothing more waits, or
        // the query failed.
        if (LinksListen(lnRxActivity) &&
            (!ClearCommError(handle_, &errors, &status) || status.cbInQue == 0))
            BroadcastLinkSignal(lnRxActivity, false);
        FireRxBuf(block.data(), count);
        ForEachLink([&](TComLink& link) {
            if (link.RxBytesHandler) link.RxBytesHandler(this, block.data(), count);
        });
    }
    // The block is cleared but kept as the spare, so the next event reuses its storage.
    block.clear();
    spareBlock_ = std::move(block);
}

// Links hear that transmit activity has ended before the TxEmpty notice.
void TCustomComPort::ProcessTxEmpty() {
    BroadcastLinkSignal(lnTxActivity, false);
    BroadcastLinkEvent(lnTxEmpty);
    FireTxEmpty();
}

void TCustomComPort::ProcessRxFlag() {
    BroadcastLinkEvent(lnRxFlag);
    FireRxFlag();
}

void TCustomComPort::ProcessRing() {
    BroadcastLinkEvent(lnRing);
    FireRing();
}

void TCustomComPort::ProcessBreak() {
    FireBreak();
}

// The line is read fresh from the device, so links and handlers get its current level rather than
// just a change.
void TCustomComPort::ProcessCTSChange() {
    bool on = ModemSignals().Contains(sgCTS);
    BroadcastLinkSignal(lnCTS, on);
    FireCTSChange(on);
}

void TCustomComPort::ProcessDSRChange() {
    bool on = ModemSignals().Contains(sgDSR);
    BroadcastLinkSignal(lnDSR, on);
    FireDSRChange(on);
}

void TCustomComPort::ProcessRLSDChange() {
    bool on = ModemSignals().Contains(sgRLSD);
    BroadcastLinkSignal(lnRLSD, on);
    FireRLSDChange(on);
}

// An empty set, for example a parity error with parity checking off, fires nothing.
void TCustomComPort::ProcessError() {
    TComErrors errors = TakeLineErrors();
    if (!errors.Empty()) FireError(errors);
}

void TCustomComPort::ProcessRx80Full() {
    FireRx80Full();
}

void TCustomComPort::ProcessBeforeOpen() {
    FireBeforeOpen();
}

// Links hear the connection before the handlers; then the modem lines' current levels are reported
// as initial states.
void TCustomComPort::ProcessAfterOpen() {
    BroadcastLinkSignal(lnConnection, true);
    FireAfterOpen();
    ReportModemLines(true);
}

// The lines are reported off while the device is still open, before the before-close handlers run.
void TCustomComPort::ProcessBeforeClose() {
    ReportModemLines(false);
    FireBeforeClose();
}

void TCustomComPort::ProcessAfterClose() {
    BroadcastLinkSignal(lnConnection, false);
    FireAfterClose();
}

// ClosePort sets closing_ while the thread ends, so a loss reported then is dropped.
void TCustomComPort::ProcessDeviceLost(std::int32_t osError) {
    if (connected_ && !closing_) FireDeviceLost(osError);
}

// When opening, the real levels are read from the device. When closing, each line is reported off
// without a query, links first, then handlers.
void TCustomComPort::ReportModemLines(bool open) {
    if (open) {
        ProcessCTSChange();
        ProcessDSRChange();
        ProcessRLSDChange();
        return;
    }
    BroadcastLinkSignal(lnCTS, false);
    BroadcastLinkSignal(lnDSR, false);
    BroadcastLinkSignal(lnRLSD, false);
    FireCTSChange(false);
    FireDSRChange(false);
    FireRLSDChange(false);
}

// These calls are virtual, so a subclass can react to an event even when no handler is set.
void TCustomComPort::FireAfterClose() {
    if (OnAfterClose) OnAfterClose(this);
}
void TCustomComPort::FireAfterOpen() {
    if (OnAfterOpen) OnAfterOpen(this);
}
void TCustomComPort::FireBeforeClose() {
    if (OnBeforeClose) OnBeforeClose(this);
}
void TCustomComPort::FireBeforeOpen() {
    if (OnBeforeOpen) OnBeforeOpen(this);
}
void TCustomComPort::FireRxChar(std::int32_t count) {
    if (OnRxChar) OnRxChar(this, count);
}
void TCustomComPort::FireRxBuf(const char* buffer, std::int32_t count) {
    if (OnRxBuf) OnRxBuf(this, buffer, count);
}
void TCustomComPort::FireTxEmpty() {
    if (OnTxEmpty) OnTxEmpty(this);
}
void TCustomComPort::FireBreak() {
    if (OnBreak) OnBreak(this);
}
void TCustomComPort::FireRing() {
    if (OnRing) OnRing(this);
}
void TCustomComPort::FireRxFlag() {
    if (OnRxFlag) OnRxFlag(this);
}
void TCustomComPort::FireCTSChange(bool onOff) {
    if (OnCTSChange) OnCTSChange(this, onOff);
}
void TCustomComPort::FireDSRChange(bool onOff) {
    if (OnDSRChange) OnDSRChange(this, onOff);
}
void TCustomComPort::FireError(TComErrors errors) {
    if (OnError) OnError(this, errors);
}
void TCustomComPort::FireRLSDChange(bool onOff) {
    if (OnRLSDChange) OnRLSDChange(this, onOff);
}
void TCustomComPort::FireRx80Full() {
    if (OnRx80Full) OnRx80Full(this);
}
void TCustomComPort::FireDeviceLost(std::int32_t osError) {
    if (OnDeviceLost) OnDeviceLost(this, osError);
}
