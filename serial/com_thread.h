#pragma once
// TComThread: while a port is open it waits for the device's communication events and hands
// every batch over for dispatch, by the sync method it was given. It knows the device's handle,
// the sync method, the hidden window (smWindowSync) and the sink below, nothing else of the
// port. Under smThreadSync a batch is queued for the main thread and the thread goes back to
// waiting for the device; it waits for that batch to have been serviced only before it hands
// over the next, so a port's handlers never see two batches at once and a thread whose batch is
// serviced in time never blocks for it. When the device goes away under the wait (an adapter
// pulled), the thread ends and tells the sink so once. A driver that cannot wait (Wine's serial
// ports on pseudo-terminals refuse or abort every wait) has its receive queue looked at every
// kPollMs instead: while bytes wait, each look hands over a receive event; the other events are
// not seen then.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/thread.h"
#include "platform/win_types.h"
#include "serial/com_event_sink.h"
#include "serial/com_types.h"

class THiddenWindow;
struct TQueuedCall;

// The message the event thread sends to the hidden window under smWindowSync (WM_USER + 1).
inline constexpr std::uint32_t WM_COMEVENT = 1025;

class TComThread : public TThread {
  public:
    // Made suspended: the owner sets its priority and starts it. The device's event mask is the
    // owner's to set.
    TComThread(HANDLE device, TSyncMethod syncMethod, THiddenWindow* window, TComEventSink& sink);
    // Stops the thread and waits for its end, serving its pending hand-over meanwhile.
    ~TComThread() override;
    void RequestStop();

  protected:
    void Execute() override;

    static constexpr DWORD kPollMs = 10;

  private:
    // Looks at the receive queue every kPollMs until the port closes; the failure that ended
    // it, or 0.
    DWORD PollForEvents();
    void HandOver(TComEvents events);
    // Tells the sink, on the thread the sync method names, that the device has gone.
    void HandOverLoss(DWORD error);
    // Blocks until the batch last queued for the main thread has been serviced.
    void AwaitDelivery();
    void SendToWindow(TComEvents events);

    const HANDLE device_;
    const TSyncMethod syncMethod_;
    THiddenWindow* const window_;
    TComEventSink& sink_;
    HANDLE stopSignal_;
    std::atomic<bool> stopping_{false};
    std::shared_ptr<TQueuedCall> delivery_;  // the batch last queued under smThreadSync
};
