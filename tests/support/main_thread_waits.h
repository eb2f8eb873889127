#pragma once
// Waits that let a test catch another thread in the middle of a hand-over to the main thread.

// Serves the main thread's event loop, without running any synchronous call, until another
// thread has queued one (it is then blocked waiting for it); false when the time is up first.
// The call stays queued: the test decides what runs it.
bool WaitForQueuedCall(int timeoutMs);
