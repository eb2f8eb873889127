/*
 * Emulates Win32 events, handles and waits with eventfd and poll(). An EventObject keeps its state
 * under a mutex and mirrors it into an eventfd only while some thread polls it.
 * WaitForMultipleObjects looks the handles up, tries to consume one, registers every event and its
 * optional WaitSource for polling, polls, pumps the sources, and repeats until an event is
 * consumed or the deadline passes. CloseHandle is shared by every handle kind.
 */
#include "platform/sync_objects.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/last_error.h"
#include "platform/posix/event_object.h"

EventObject::EventObject(bool manualReset, bool initialState)
    : manualReset_(manualReset), signalled_(initialState) {}

EventObject::~EventObject() {
    if (fd_ >= 0) close(fd_);
}

// Adding 1 to the eventfd counter makes it readable for poll().
void RaiseFd(int fd) {
    std::uint64_t one = 1;
    (void)!write(fd, &one, sizeof one);
}

// A read of a non-semaphore eventfd returns the whole count and zeroes it. On a zero counter the
// non-blocking read just fails, which leaves it quiet either way.
void LowerFd(int fd) {
    std::uint64_t value;
    (void)!read(fd, &value, sizeof value);
}

// The descriptor exists only once a thread has had to wait: most request events are created
// signalled and closed without anyone blocking on them, and then cost no system call.
int EventObject::BeginPoll() {
    std::lock_guard lock(mu_);
    // The eventfd starts with count 0, matching fdSignalled_ being false until the sync below.
    if (fd_ < 0) fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd_ < 0) return -1;
    ++pollers_;
    if (signalled_ != fdSignalled_) {
        // Raised for the signal, or lowered after a poke that has done its work.
        signalled_ ? RaiseFd(fd_) : LowerFd(fd_);
        fdSignalled_ = signalled_;
    }
    return fd_;
}

void EventObject::EndPoll() {
    std::lock_guard lock(mu_);
    --pollers_;
}

// Called with mu_ held. Without pollers it does nothing, and BeginPoll brings the descriptor in
// line later.
void EventObject::WakePollers() {
    if (pollers_ > 0 && !fdSignalled_) {
        RaiseFd(fd_);
        fdSignalled_ = true;
    }
}

void EventObject::QuietFd() {
    if (fdSignalled_) {
        LowerFd(fd_);
        fdSignalled_ = false;
    }
}

// Wakes pollers without signalling: they loop, TryConsume fails, and the next BeginPoll lowers the
// descriptor again because signalled_ is false while fdSignalled_ is true.
void EventObject::Poke() {
    std::lock_guard lock(mu_);
    WakePollers();
}

void EventObject::Set() {
    std::lock_guard lock(mu_);
    if (signalled_) return;
    signalled_ = true;
    WakePollers();
}

void EventObject::Reset() {
    std::lock_guard lock(mu_);
    signalled_ = false;
    QuietFd();
}

bool EventObject::IsSignalled() {
    std::lock_guard lock(mu_);
    return signalled_;
}

bool EventObject::TryConsume() {
    std::lock_guard lock(mu_);
    if (!signalled_) return false;
    // An auto-reset event is taken by exactly one successful consumer; a manual-reset one stays
    // signalled for all.
    if (!manualReset_) {
        signalled_ = false;
        QuietFd();
    }
    return true;
}

void EventObject::SetSource(std::shared_ptr<WaitSource> source) {
    std::lock_guard lock(mu_);
    source_ = std::move(source);
}

std::shared_ptr<WaitSource> EventObject::Source() {
    std::lock_guard lock(mu_);
    return source_;
}

// The security attributes and the name are ignored; every event is unnamed.
HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, const char*) {
    return RegisterObject(std::make_shared<EventObject>(manualReset != 0, initialState != 0));
}

BOOL SetEvent(HANDLE handle) {
    auto event = LookupAs<EventObject>(handle);
    if (!event) return FailWith(ERROR_INVALID_HANDLE);
    event->Set();
    return 1;
}

BOOL ResetEvent(HANDLE handle) {
    auto event = LookupAs<EventObject>(handle);
    if (!event) return FailWith(ERROR_INVALID_HANDLE);
    event->Reset();
    return 1;
}

// Unregistering first means no new lookup can find the object. OnClose runs after that, and the
// object itself lives on while any waiter still holds it.
BOOL CloseHandle(HANDLE handle) {
    auto object = UnregisterObject(handle);
    if (!object) return FailWith(ERROR_INVALID_HANDLE);
    object->OnClose();
    return 1;
}

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds to pass to poll(): the earlier of the caller's deadline and a source's pump time.
int PollTimeout(bool infinite, Clock::time_point deadline, int sourceTimeout) {
    // For example, with 2.3 ms left and a source wanting 1 ms, the deadline rounds up to 3 and the
    // source's 1 wins. A passed deadline gives 0, and an infinite wait with no source gives -1,
    // which blocks.
    int timeout = -1;
    if (!infinite) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        timeout = static_cast<int>(left < 0 ? 0 : left);
    }
    if (sourceTimeout >= 0 && (timeout < 0 || sourceTimeout < timeout)) timeout = sourceTimeout;
    return timeout;
}

// The events a thread is about to poll, each told so until the poll has returned.
class PollRegistration {
  public:
    PollRegistration() = default;
    PollRegistration(const PollRegistration&) = delete;
    PollRegistration& operator=(const PollRegistration&) = delete;
    ~PollRegistration() { End(); }
    int Add(EventObject& event) {
        int fd = event.BeginPoll();
        if (fd >= 0) polled_.push_back(&event);
        return fd;
    }
    void End() {
        for (EventObject* event : polled_) event->EndPoll();
        polled_.clear();
    }

  private:
    std::vector<EventObject*> polled_;
};

}  // namespace

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    // Waiting for all objects is not supported, and fails like an empty list.
    if (count == 0 || waitAll) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // The lists live as long as the thread: a thread that waits again and again (the event
    // thread, a port's requests) allocates nothing after its first wait.
    thread_local std::vector<std::shared_ptr<EventObject>> events;
    thread_local std::vector<pollfd> fds;
    thread_local std::vector<std::shared_ptr<WaitSource>> sources;
    // Emptied on every way out, so that no object outlives its last user here.
    struct Release {
        ~Release() {
            events.clear();
            sources.clear();
        }
    } release;
    for (DWORD i = 0; i < count; ++i) {
        auto event = LookupAs<EventObject>(handles[i]);
        if (!event) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        events.push_back(std::move(event));
    }
    const bool infinite = milliseconds == INFINITE;
    // With 0 ms the deadline is now: the events are tried, polled once with timeout 0, the sources
    // pumped, and then tried again before timing out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(infinite ? 0 : milliseconds);
    PollRegistration polling;  // allocates only once a wait has to poll
    for (;;) {
        for (DWORD i = 0; i < count; ++i)
            if (events[i]->TryConsume()) return WAIT_OBJECT_0 + i;
        fds.clear();
        sources.clear();
        int sourceTimeout = -1;
        for (auto& event : events) {
            // Registering before poll() closes the gap after TryConsume. A Set before BeginPoll is
            // copied into the descriptor by BeginPoll, and a Set after it raises the descriptor
            // through WakePollers.
            int fd = polling.Add(*event);
            if (fd < 0) {
                FailWithErrno();
                return WAIT_FAILED;
            }
            fds.push_back({fd, POLLIN, 0});
            if (auto source = event->Source()) {
                if (source->Vanished()) {
                    SetLastError(ERROR_GEN_FAILURE);
                    return WAIT_FAILED;
                }
                int t = source->AddPollFds(fds);
                if (t >= 0 && (sourceTimeout < 0 || t < sourceTimeout)) sourceTimeout = t;
                sources.push_back(std::move(source));
            }
        }
        int timeout = PollTimeout(infinite, deadline, sourceTimeout);
        // An interrupted poll counts as a wake-up; the loop re-checks the events.
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            FailWithErrno();
            return WAIT_FAILED;
        }
        // Pollers are dropped before pumping, so Sets made by the sources do not write to the
        // descriptors needlessly.
        polling.End();
        for (auto& source : sources) source->Pump();
        if (!infinite && Clock::now() >= deadline) {
            // One last try, so an event signalled during the final poll or pump beats the timeout.
            for (DWORD i = 0; i < count; ++i)
                if (events[i]->TryConsume()) return WAIT_OBJECT_0 + i;
            return WAIT_TIMEOUT;
        }
    }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, 0, milliseconds);
}

void Sleep(DWORD milliseconds) {
    // A zero wait only gives up the rest of the time slice.
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
