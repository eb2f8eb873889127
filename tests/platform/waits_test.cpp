/*
 * Exercises the event and wait calls from platform/sync_objects.h. Events are created unsignalled
 * through a small holder, set and reset by each test, then probed with single and multiple waits
 * using zero, finite and infinite timeouts. The tests pin down that a multi-wait reports the
 * lowest signalled index, that manual-reset events stay set while auto-reset ones are consumed by
 * a wait, that one signal wakes every blocked waiter, and that closed handles fail.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sync_objects.h"

namespace {
// Three events of one reset kind, closed together when the holder leaves scope.
struct Events {
    HANDLE h[3];
    explicit Events(BOOL manual) {
        for (auto& e : h) e = CreateEventA(nullptr, manual, 0, nullptr);
    }
    ~Events() {
        for (auto e : h) CloseHandle(e);
    }
};
}  // namespace

TEST(Waits, LowestSignalledIndexWinsAndManualResetStays) {
    Events ev(1);
    SetEvent(ev.h[2]);
    SetEvent(ev.h[1]);
    // h[2] was set before h[1], yet the answer is WAIT_OBJECT_0 + 1, the lowest signalled index,
    // not the first one set.
    EXPECT_EQ(WaitForMultipleObjects(3, ev.h, 0, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, ev.h, 0, 0), WAIT_OBJECT_0 + 1);  // manual: stays set
    ResetEvent(ev.h[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, ev.h, 0, 0), WAIT_OBJECT_0 + 2);
    ResetEvent(ev.h[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, ev.h, 0, 20), WAIT_TIMEOUT);
}

TEST(Waits, AutoResetIsConsumedByTheWait) {
    Events ev(0);
    SetEvent(ev.h[0]);
    EXPECT_EQ(WaitForSingleObject(ev.h[0], 0), WAIT_OBJECT_0);
    // The first wait reset the auto-reset event, so the second finds it clear and times out at
    // once.
    EXPECT_EQ(WaitForSingleObject(ev.h[0], 0), WAIT_TIMEOUT);
}

TEST(Waits, ABlockedWaiterWakesWhenAnotherThreadSignals) {
    Events ev(1);
    DWORD result = WAIT_FAILED;
    // The waiter may block or find h[1] already set, depending on scheduling; both paths must give
    // index 1. Joining before the check orders the read of result after the write.
    std::thread waiter([&] { result = WaitForMultipleObjects(2, ev.h, 0, INFINITE); });
    SetEvent(ev.h[1]);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0 + 1);
}

TEST(Waits, EveryBlockedWaiterWakesAndAResetEventBlocksAgain) {
    Events ev(1);
    DWORD results[2] = {WAIT_FAILED, WAIT_FAILED};
    std::thread first([&] { results[0] = WaitForSingleObject(ev.h[0], INFINITE); });
    std::thread second([&] { results[1] = WaitForMultipleObjects(2, ev.h, 0, INFINITE); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // both are in their poll
    SetEvent(ev.h[0]);
    first.join();
    second.join();
    EXPECT_EQ(results[0], WAIT_OBJECT_0);
    EXPECT_EQ(results[1], WAIT_OBJECT_0);

    ResetEvent(ev.h[0]);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(ev.h[0], 40), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(39));
    SetEvent(ev.h[0]);  // nobody polls now: seen by the next wait all the same
    EXPECT_EQ(WaitForSingleObject(ev.h[0], 0), WAIT_OBJECT_0);
}

TEST(Waits, ClosedOrUnknownHandlesFail) {
    HANDLE e = CreateEventA(nullptr, 1, 1, nullptr);
    ASSERT_TRUE(CloseHandle(e));
    // A second close of the same handle returns FALSE, and any later wait or SetEvent on it fails.
    EXPECT_FALSE(CloseHandle(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(e));
}
