#pragma once
// TComThread: while a port is open it waits for the port's communication events and hands
// every batch over for dispatch, by the port's SyncMethod. Under smThreadSync a batch is queued
// for the main thread and the thread goes back to waiting for the device; it waits for that
// batch to have been serviced only before it hands over the next, so a port's handlers never
// see two batches at once and a thread whose batch is serviced in time never blocks for it.
// When the device goes away under the wait (an adapter pulled), the thread ends and tells the
// port so once. A driver that cannot wait (Wine's serial ports on pseudo-terminals refuse or
// abort every wait) has its receive queue looked at every kPollMs instead: while bytes wait,
// each look hands over a receive event; the other events are not seen then.

#include <atomic>
#include <memory>

#include "platform/thread.h"
#include "platform/win_types.h"
#include "serial/com_types.h"

class TCustomComPort;
struct TQueuedCall;

// The message the event thread sends to the hidden window under smWindowSync (WM_USER + 1).
inline constexpr std::uint32_t WM_COMEVENT = 1025;

class TComThread : public TThread {
  public:
    // Sets the port's event mask and starts the thread.
    explicit TComThread(TCustomComPort* port);
    // Stops the thread and waits for its end, serving its pending hand-over meanwhile.
    ~TComThread() override;
    void RequestStop();

  protected:
    void Execute() override;

    static constexpr DWORD kPollMs = 10;

  private:
    // Looks at the receive queue every kPollMs until the port closes; the failure that ended
    // it, or 0.
    DWORD PollForEvents(HANDLE port);
    void HandOver(TComEvents events);
    // Tells the port, on the main thread, that its device has gone.
    void HandOverLoss(DWORD error);
    // Blocks until the batch last queued for the main thread has been serviced.
    void AwaitDelivery();
    void SendToWindow(TComEvents events);

    TCustomComPort* ownerPort_;
    HANDLE stopSignal_;
    std::atomic<bool> stopping_{false};
    std::shared_ptr<TQueuedCall> delivery_;  // the batch last queued under smThreadSync
};
