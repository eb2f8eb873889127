#pragma once
// Inside the platform layer: a manual- or auto-reset event backed by an eventfd, so waits can
// poll() any number of them. The eventfd is readable while the event is signalled and a thread
// polls it; it is written only then, so an event set and reset by the thread that waits on it
// (a comm-event wait completed in that thread's own pump, say) costs no system call.
//
// An event may carry a wait source: the device whose overlapped comm-event wait will signal it.
// A thread that waits on such an event also watches that device (its descriptors go into the
// same poll), so bytes that arrive complete the wait without any helper thread.

#include <poll.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/posix/kernel_object.h"

// An eventfd made readable (its counter raised), and made unreadable again (drained).
void RaiseFd(int fd);
void LowerFd(int fd);

class WaitSource {
  public:
    virtual ~WaitSource() = default;
    // Descriptors to watch while waiting; -1 for no timeout, else milliseconds until Pump
    // should run again even without activity.
    virtual int AddPollFds(std::vector<pollfd>& fds) = 0;
    // Takes in what the device has and completes the pending wait when its condition holds.
    virtual void Pump() = 0;
    // The device is gone and the wait can never complete.
    virtual bool Vanished() = 0;
};

class EventObject : public KernelObject {
  public:
    EventObject(bool manualReset, bool initialState);
    ~EventObject() override;
    void Set();
    void Reset();
    bool IsSignalled();
    // For auto-reset events: takes the signal if it is there.
    bool TryConsume();
    // The descriptor a waiting thread polls, readable while the event is signalled; made on
    // first use, -1 when that failed. Every BeginPoll that gave a descriptor is paired with an
    // EndPoll once the poll has returned.
    int BeginPoll();
    void EndPoll();
    // Makes the threads polling this event return and build their poll sets again, for a wait
    // source whose descriptors or timeout have changed; the event stays as it is.
    void Poke();
    void SetSource(std::shared_ptr<WaitSource> source);
    std::shared_ptr<WaitSource> Source();

  private:
    // With mu_ held: make the eventfd readable for the threads polling it; make it unreadable.
    void WakePollers();
    void QuietFd();

    std::mutex mu_;
    bool manualReset_;
    bool signalled_ = false;
    int fd_ = -1;
    int pollers_ = 0;
    bool fdSignalled_ = false;  // the eventfd's counter is not zero: signalled, or poked
    std::shared_ptr<WaitSource> source_;
};
