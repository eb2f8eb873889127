#include "serial/com_thread.h"

#include "platform/comm.h"
#include "platform/hidden_window.h"
#include "platform/last_error.h"
#include "platform/main_thread.h"
#include "platform/sync_objects.h"
#include "serial/com_error.h"

TComThread::TComThread(HANDLE device, TSyncMethod syncMethod, THiddenWindow* window,
                       TComEventSink& sink)
    : device_(device),
      syncMethod_(syncMethod),
      window_(window),
      sink_(sink),
      stopSignal_(CreateEventA(nullptr, 1, 0, nullptr)) {}

TComThread::~TComThread() {
    RequestStop();
    WaitFor();
}

void TComThread::RequestStop() {
    stopping_ = true;
    SetEvent(stopSignal_);
    Sleep(0);
}

void TComThread::Execute() {
    const HANDLE port = device_;
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, 1, 1, nullptr);
    const HANDLE handles[2] = {stopSignal_, overlapped.hEvent};
    DWORD mask = 0;
    DWORD failure = 0;
    bool pending = false;  // a wait has started and not been seen to end
    int failedInARow = 0;
    while (!stopping_) {
        // A wait that cannot even start would complete nothing, and the loop would spin on the
        // event left signalled.
        if (!WaitCommEvent(port, &mask, &overlapped) && GetLastError() != ERROR_IO_PENDING) {
            failure = GetLastError();
            break;
        }
        pending = true;
        const DWORD result = WaitForMultipleObjects(2, handles, 0, INFINITE);
        if (result != WAIT_OBJECT_0 + 1) {
            if (result == WAIT_FAILED) failure = GetLastError();
            break;
        }
        pending = false;
        DWORD bytes = 0;
        if (!GetOverlappedResult(port, &overlapped, &bytes, 0)) {
            // A changed mask may end one wait with an error; a wait that fails again at once
            // will never succeed.
            if (++failedInARow < 2) continue;
            failure = GetLastError();
            break;
        }
        failedInARow = 0;
        // A wait that a changed mask ended has no events: nothing to hand over.
        if (!MaskToEvents(mask).Empty()) HandOver(MaskToEvents(mask));
    }
    // Waits that cannot work: a device that has gone ends the thread; a driver that cannot wait
    // (Wine's ports on a pseudo-terminal refuse or abort every wait) has its queue looked at.
    if (failure != 0 && !pending && !DeviceGone(static_cast<std::int32_t>(failure)))
        failure = PollForEvents();
    AwaitDelivery();  // no batch is left queued for a port that may be gone once the thread is
    // An empty mask ends a wait still pending; the system writes its result into `mask` and
    // `overlapped`, which live on this stack, so the thread collects it before it goes.
    SetCommMask(port, 0);
    if (pending) {
        DWORD bytes = 0;
        GetOverlappedResult(port, &overlapped, &bytes, 1);
    }
    PurgeComm(port, PURGE_TXCLEAR | PURGE_RXCLEAR);
    CloseHandle(overlapped.hEvent);
    CloseHandle(stopSignal_);
    if (DeviceGone(static_cast<std::int32_t>(failure))) HandOverLoss(failure);
}

DWORD TComThread::PollForEvents() {
    const HANDLE port = device_;
    while (WaitForSingleObject(stopSignal_, kPollMs) == WAIT_TIMEOUT && !stopping_) {
        DWORD mask = 0, errors = 0;
        COMSTAT status{};
        if (!GetCommMask(port, &mask) || !ClearCommError(port, &errors, &status))
            return GetLastError();
        // Bytes wait: a receive event, as a wait would have reported their arrival. The hand-
        // over reads them; the next look starts after it.
        if ((mask & EV_RXCHAR) && status.cbInQue > 0) {
            HandOver({evRxChar});
            AwaitDelivery();
        }
    }
    return 0;
}

void TComThread::HandOver(TComEvents events) {
    TComEventSink* sink = &sink_;
    switch (syncMethod_) {
        case smThreadSync:
            // Handlers never see two batches of one port at once: the one before has been
            // serviced before the next is queued. Meanwhile the thread waits for the device.
            AwaitDelivery();
            if (stopping_) return;  // the port is closing: nothing more is delivered
            delivery_ = QueueOnMainThread([sink, events] {
                sink->ServeHandOver([sink, events] { sink->EventsArrived(events); });
            });
            break;
        case smWindowSync:
            SendToWindow(events);
            break;
        case smNone:
            sink->EventsArrived(events);
            break;
    }
}

void TComThread::HandOverLoss(DWORD error) {
    TComEventSink* sink = &sink_;
    const auto osError = static_cast<std::int32_t>(error);
    AwaitDelivery();
    if (syncMethod_ == smNone)
        sink->DeviceLost(osError);
    else
        Synchronize([sink, osError] {
            sink->ServeHandOver([sink, osError] { sink->DeviceLost(osError); });
        });
}

void TComThread::AwaitDelivery() {
    if (!delivery_) return;
    AwaitCall(*delivery_);
    delivery_.reset();
}

void TComThread::SendToWindow(TComEvents events) {
    for (TComEvent event : kComEventOrder)
        if (events.Contains(event)) window_->Send(WM_COMEVENT, ComEventBit(event), 0);
}
