// The hidden message target on Windows: a message-only window of the main thread, whose
// procedure the main thread's message loop runs for messages sent from other threads.

#include "platform/hidden_window.h"

#include <utility>

namespace {

const char kWindowClass[] = "TalvoHiddenWindow";

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<THiddenWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) return DefWindowProcA(window, message, wParam, lParam);
    return self->Dispatch(message, wParam, lParam);
}

void RegisterWindowClass() {
    static const ATOM atom = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = HiddenWindowProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = kWindowClass;
        return RegisterClassA(&c);
    }();
    (void)atom;
}

HWND Window(void* window) {
    return static_cast<HWND>(window);
}

}  // namespace

THiddenWindow::THiddenWindow(WindowProc proc) : proc_(std::move(proc)) {
    RegisterWindowClass();
    HWND window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = window;
}

THiddenWindow::~THiddenWindow() {
    if (window_) DestroyWindow(Window(window_));
}

LRESULT THiddenWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(Window(window_), message, wParam, lParam);
}

LRESULT THiddenWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(Window(window_), message, wParam, lParam);
}

void AwaitServingSentMessages(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                              const std::function<bool()>& ready) {
    // Looking at the queue runs the procedures for the messages sent to this thread; they may
    // queue calls of their own, so the lock is not held meanwhile. A message sent later tells
    // the condition nothing: look again after a while.
    lock.unlock();
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    lock.lock();
    wake.wait_for(lock, std::chrono::milliseconds(10), ready);
}
