#pragma once
// A hidden message target on the main thread. Send from another thread blocks until the target
// replies, either by returning from its procedure or earlier through ReplyMessage. On Windows it
// is a real message-only window, served by the main thread's message loop; the POSIX backend
// queues each message as a synchronous call for Qt's event loop.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#if defined(_WIN32)
#include "platform/win/windows_api.h"
#else
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
inline constexpr UINT WM_USER = 0x0400;

// True while the main thread handles a message sent from another thread.
bool InSendMessage();
// Releases the sender of the message being handled with `result`; the handler goes on.
bool ReplyMessage(LRESULT result);
#endif

class THiddenWindow {
  public:
    using WindowProc = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;
    explicit THiddenWindow(WindowProc proc);
    ~THiddenWindow();
    THiddenWindow(const THiddenWindow&) = delete;
    THiddenWindow& operator=(const THiddenWindow&) = delete;

    // From the main thread the procedure runs at once; from another thread the message is
    // queued for the main thread and the caller blocks until it is replied to.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
        return proc_(message, wParam, lParam);
    }
    // What the system does with a message the procedure does not handle.
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    WindowProc proc_;
    void* window_ = nullptr;  // the system's window, where there is one
};

// One step of the main thread's wait for another thread's end: sleeps on `wake` (with `lock`
// held) until `ready`, and keeps the senders of messages to this thread's windows going
// meanwhile. Where such a message comes as a queued call (POSIX) the queue's own wake-up serves
// it; on Windows the system delivers it only to a thread that looks, so the step looks first
// and sleeps for a few milliseconds at the most.
void AwaitServingSentMessages(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                              const std::function<bool()>& ready);
