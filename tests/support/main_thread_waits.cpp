#include "support/main_thread_waits.h"

#include <chrono>
#include <thread>

#include "platform/main_thread.h"

bool WaitForQueuedCall(int timeoutMs) {
    // The main thread's loop is not served meanwhile, so nothing runs the call; its wake-up
    // stays posted and runs whatever is still queued when the test serves the loop again.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!CallsWaiting()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
