// The hidden message target on POSIX: a message sent from another thread is a synchronous call
// queued for Qt's main loop; ReplyMessage releases the sender before the call has ended.

#include "platform/hidden_window.h"

#include <atomic>
#include <memory>
#include <utility>

#include "platform/main_thread.h"

namespace {

// The message the main thread is handling for a blocked sender.
struct SentMessage {
    TQueuedCall* call;
    LRESULT* result;
    bool replied = false;
};

thread_local SentMessage* currentSent = nullptr;

}  // namespace

THiddenWindow::THiddenWindow(WindowProc proc) : proc_(std::move(proc)) {}

THiddenWindow::~THiddenWindow() = default;

LRESULT THiddenWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsMainThread()) return Dispatch(message, wParam, lParam);
    // The sender may be released before the call ends: the result outlives whichever goes first.
    auto result = std::make_shared<LRESULT>(0);
    auto call = QueueOnMainThread([this, result, message, wParam, lParam] {
        SentMessage sent{RunningCall(), result.get()};
        SentMessage* outer = std::exchange(currentSent, &sent);
        LRESULT value = 0;
        try {
            value = Dispatch(message, wParam, lParam);
        } catch (...) {
            currentSent = outer;
            throw;
        }
        currentSent = outer;
        if (!sent.replied) *result = value;
    });
    AwaitCall(*call);
    return *result;
}

LRESULT THiddenWindow::DefaultProc(UINT, WPARAM, LPARAM) {
    return 0;
}

bool InSendMessage() {
    return currentSent != nullptr;
}

bool ReplyMessage(LRESULT result) {
    SentMessage* sent = currentSent;
    if (!sent || sent->replied || !sent->call) return false;
    *sent->result = result;
    sent->replied = true;
    ReleaseCall(*sent->call);
    return true;
}

void AwaitServingSentMessages(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                              const std::function<bool()>& ready) {
    wake.wait(lock, ready);
}
