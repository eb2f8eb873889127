#pragma once
// TComEventSink: what a port's event thread hands its batches to. The thread holds the device's
// handle, its sync method, the hidden window and this sink, and reaches nothing else of the port:
// a batch of EV_RXCHAR | EV_CTS becomes EventsArrived({evRxChar, evCTS}), run where the sync
// method says.

#include <cstdint>
#include <functional>

#include "serial/com_types.h"

// What the event thread serves. The first two run on the thread the sync method names and
// report a handler's failure themselves.
class TComEventSink {
  public:
    // A batch of events that the device reported.
    virtual void EventsArrived(TComEvents events) = 0;
    // The device has gone; osError is how the wait for its events failed.
    virtual void DeviceLost(std::int32_t osError) = 0;
    // Runs one of the two above as the hand-over the thread waits for on the main thread.
    virtual void ServeHandOver(const std::function<void()>& work) = 0;

  protected:
    ~TComEventSink() = default;
};
