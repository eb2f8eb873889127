// Synchronous calls onto Qt's main thread, and the thread class built on them.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/hidden_window.h"
#include "platform/main_thread.h"
#include "platform/thread.h"

// A caller waits on its own call's state, so finishing a call wakes that caller alone, and
// costs no system call unless the caller has gone to sleep on it.
struct TQueuedCall {
    enum State : int { kPending, kDone, kWaitedFor, kReleased };
    std::function<void()> work;
    std::atomic<int> state = kPending;
    std::exception_ptr error;

    bool Done() const { return state.load(std::memory_order_acquire) == kDone; }
    void Finish() {
        if (state.exchange(kDone, std::memory_order_acq_rel) == kWaitedFor) state.notify_all();
    }
    // The waiter no longer waits; Finish still marks the call done.
    void Release() {
        int seen = state.load(std::memory_order_acquire);
        while (seen == kPending || seen == kWaitedFor) {
            if (state.compare_exchange_weak(seen, kReleased, std::memory_order_acq_rel)) {
                if (seen == kWaitedFor) state.notify_all();
                return;
            }
        }
    }
    void Await() {
        for (;;) {
            int seen = state.load(std::memory_order_acquire);
            if (seen == kDone || seen == kReleased) return;
            if (seen == kPending &&
                !state.compare_exchange_weak(seen, kWaitedFor, std::memory_order_acq_rel))
                continue;
            state.wait(kWaitedFor, std::memory_order_acquire);
        }
    }
};

namespace {

using Call = TQueuedCall;

// One queue for every synchronous call; the condition variable tells a main
// thread waiting in WaitFor that work arrived or a thread ended.
struct SyncQueue {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::shared_ptr<Call>> calls;
};

SyncQueue& Queue() {
    static SyncQueue queue;
    return queue;
}

thread_local Call* running = nullptr;  // the call CheckSynchronize runs on this thread

void WakeMainThread() {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
}

void Complete(Call& call) {
    call.Finish();
}

// Queues the call for the main thread. The main thread is woken only for a queue that was
// empty: one wake-up runs every call queued until it is served.
void Enqueue(const std::shared_ptr<Call>& call) {
    auto& q = Queue();
    {
        std::lock_guard lock(q.mu);
        const bool wasEmpty = q.calls.empty();
        q.calls.push_back(call);
        // Posted under the lock: the main thread takes it before it runs, and so before it
        // frees, the wake-up (Qt's own queue is locked where the thread checker cannot see).
        if (wasEmpty) WakeMainThread();
    }
    q.cv.notify_all();
}

// Queues the call for the main thread and blocks until it is done.
void RunQueued(const std::shared_ptr<Call>& call) {
    Enqueue(call);
    call->Await();
}

std::mutex handlerMutex;
ApplicationExceptionHandler& Handler() {
    static ApplicationExceptionHandler handler;
    return handler;
}

}  // namespace

bool IsMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void RunOnMainThread(const std::function<void()>& work) {
    if (IsMainThread()) {
        work();
        return;
    }
    auto call = std::make_shared<Call>();
    call->work = work;
    RunQueued(call);
    // A released call may still be running: its error is not the caller's any more.
    if (call->Done() && call->error) std::rethrow_exception(call->error);
}

std::shared_ptr<TQueuedCall> QueueOnMainThread(std::function<void()> work) {
    auto call = std::make_shared<Call>();
    call->work = std::move(work);
    if (IsMainThread()) {
        call->work();
        call->Finish();
        return call;
    }
    Enqueue(call);
    return call;
}

void AwaitCall(TQueuedCall& call) {
    call.Await();
}

TQueuedCall* RunningCall() {
    return running;
}

void ReleaseCall(TQueuedCall& call) {
    call.Release();
}

void PostToMainThread(std::function<void()> work) {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

bool CallsWaiting() {
    auto& q = Queue();
    std::lock_guard lock(q.mu);
    return !q.calls.empty();
}

bool CheckSynchronize() {
    auto& q = Queue();
    bool ran = false;
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard lock(q.mu);
            if (q.calls.empty()) return ran;
            call = std::move(q.calls.front());
            q.calls.pop_front();
        }
        ran = true;
        Call* outer = std::exchange(running, call.get());
        try {
            call->work();
        } catch (...) {
            call->error = std::current_exception();
        }
        running = outer;
        if (!call->Done()) Complete(*call);
    }
}

void SetApplicationExceptionHandler(ApplicationExceptionHandler handler) {
    std::lock_guard lock(handlerMutex);
    Handler() = std::move(handler);
}

void HandleApplicationException(const void* sender, std::exception_ptr error) {
    ApplicationExceptionHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = Handler();
    }
    if (handler) {
        handler(sender, error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "unknown error\n");
    }
}

TThread::~TThread() {
    if (thread_.joinable()) WaitFor();
}

void TThread::Start() {
    thread_ = std::thread([this] {
        try {
            Execute();
        } catch (...) {
            // A thread body has no one to report to; it just ends.
        }
        auto& q = Queue();
        {
            std::lock_guard lock(q.mu);
            finished_ = true;
        }
        q.cv.notify_all();
    });
}

void TThread::WaitFor() {
    if (!thread_.joinable()) return;
    if (IsMainThread()) {
        auto& q = Queue();
        for (;;) {
            CheckSynchronize();
            std::unique_lock lock(q.mu);
            if (finished_) break;
            AwaitServingSentMessages(lock, q.cv,
                                     [&] { return finished_.load() || !q.calls.empty(); });
        }
    }
    thread_.join();
}

void TThread::Synchronize(const std::function<void()>& work) {
    RunOnMainThread(work);
}
