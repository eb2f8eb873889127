#include "controller/pause.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/tick.h"
#include "support/qt_app.h"

namespace {

using Clock = std::chrono::steady_clock;

// Records when its posted event was handled.
class Receiver : public QObject {
  public:
    int handled = 0;
    Clock::time_point at;

    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++handled;
        at = Clock::now();
        return true;
    }
};

class PauseTest : public ::testing::Test {
  protected:
    void SetUp() override { TestApp(); }
};

TEST_F(PauseTest, ZeroServesTheQueueOnce) {
    Receiver r;
    QCoreApplication::postEvent(&r, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&r, new QEvent(QEvent::User));
    Pause(0);
    EXPECT_EQ(r.handled, 2);
}

TEST_F(PauseTest, LastsAtLeastTheCountOnTheTickCounter) {
    for (std::uint32_t ms : {1u, 15u, 60u}) {
        const std::uint32_t start = TickCount();
        Pause(ms);
        EXPECT_GE(TickCount() - start, ms);
    }
}

TEST_F(PauseTest, HandlesAnEventFromAnotherThreadAsItArrives) {
    Receiver r;
    Clock::time_point posted;
    std::atomic<bool> ready{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        posted = Clock::now();
        ready = true;
        QCoreApplication::postEvent(&r, new QEvent(QEvent::User));
    });
    Pause(1000);
    poster.join();
    ASSERT_TRUE(ready);
    ASSERT_EQ(r.handled, 1);
    // Handled at once, not when the wait ends some 980 ms later.
    EXPECT_LT(r.at - posted, std::chrono::milliseconds(500));
}

// A tick counter 40 ms before its wrap that runs with the real one.
std::uint32_t g_offset = 0;
std::uint32_t NearWrapTick() {
    return TickCount() + g_offset;
}

TEST_F(PauseTest, WaitsAcrossTheWrapOfTheTickCounter) {
    g_offset = 0xFFFFFFFFu - 40u - TickCount();
    const auto begin = Clock::now();
    PauseOn(100, &NearWrapTick);
    // The tick counter has whole milliseconds, so 100 of its ticks last more than 99 ms.
    EXPECT_GE(Clock::now() - begin, std::chrono::milliseconds(99));
    EXPECT_LT(NearWrapTick(), 1000u);  // it did wrap meanwhile
}

TEST_F(PauseTest, NestedPauseInsideAnEventHandler) {
    // A handler that pauses itself (a nested operator action) runs to its end, and the outer
    // wait still lasts its full count.
    struct Nested : QObject {
        bool done = false;
        bool event(QEvent* e) override {
            if (e->type() != QEvent::User) return QObject::event(e);
            Pause(50);
            done = true;
            return true;
        }
    } nested;
    QCoreApplication::postEvent(&nested, new QEvent(QEvent::User));
    const std::uint32_t start = TickCount();
    Pause(30);
    EXPECT_TRUE(nested.done);
    EXPECT_GE(TickCount() - start, 30u);
}

}  // namespace
