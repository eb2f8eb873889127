#pragma once
// The main thread is Qt's event loop. Other threads hand it work through synchronous calls:
// the work is queued, the loop is woken, and the caller blocks until the work has run. The
// main thread runs queued work whenever it serves its event loop, and while it waits for a
// thread's end (TThread::WaitFor), so such a wait never deadlocks with a blocked caller.

#include <exception>
#include <functional>
#include <memory>

bool IsMainThread();
// Runs `work` on the main thread and returns when it has run; from the main thread itself it
// runs at once. An exception from `work` reaches the caller.
void RunOnMainThread(const std::function<void()>& work);
// Queues `work` for the main thread like a synchronous call, but returns at once: the caller
// waits for it later with AwaitCall, when it must. From the main thread it runs at once. An
// exception from `work` is the work's own to catch.
struct TQueuedCall;
std::shared_ptr<TQueuedCall> QueueOnMainThread(std::function<void()> work);
void AwaitCall(TQueuedCall& call);
// The queued call the main thread is running now, or null (main thread only).
TQueuedCall* RunningCall();
// Lets the thread that waits for `call` go on although the call has not run to its end: for a
// call whose work has to wait for that very thread to end. The call itself runs on.
void ReleaseCall(TQueuedCall& call);
// Queues `work` for the main thread without waiting.
void PostToMainThread(std::function<void()> work);
// Runs every queued synchronous call (main thread only); true when any ran.
bool CheckSynchronize();
// Whether calls wait in the queue for the main thread to run them.
bool CallsWaiting();

// The application's global exception handler: shows an error that escaped a handler. The
// station installs its error box; the default writes the message to standard error. The sender
// only tells who reported the error (the object whose handler failed); nothing is reached
// through it.
using ApplicationExceptionHandler = std::function<void(const void* sender, std::exception_ptr)>;
void SetApplicationExceptionHandler(ApplicationExceptionHandler handler);
void HandleApplicationException(const void* sender, std::exception_ptr error);
