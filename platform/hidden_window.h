#pragma once
// A hidden message target on the main thread. SendMessage from another thread blocks until the
// target replies, either by returning from its procedure or earlier through ReplyMessage.

#include <cstdint>
#include <functional>

using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
inline constexpr UINT WM_USER = 0x0400;

class THiddenWindow {
  public:
    using WindowProc = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;
    explicit THiddenWindow(WindowProc proc) : proc_(std::move(proc)) {}
    THiddenWindow(const THiddenWindow&) = delete;
    THiddenWindow& operator=(const THiddenWindow&) = delete;

    // From the main thread the procedure runs at once; from another thread the message is
    // queued for the main thread and the caller blocks until it is replied to.
    LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
        return proc_(message, wParam, lParam);
    }

  private:
    WindowProc proc_;
};

// True while the main thread handles a message sent from another thread.
bool InSendMessage();
// Releases the sender of the message being handled with `result`; the handler goes on.
bool ReplyMessage(LRESULT result);
LRESULT DefWindowProcA(THiddenWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
