#pragma once
// Waits that let a test catch another thread in the middle of a hand-over to the main thread.

// Waits, without serving the main thread's event loop, until another thread has queued a call
// for the main thread; false when the time is up first. The call stays queued: the test decides
// what runs it.
bool WaitForQueuedCall(int timeoutMs);
