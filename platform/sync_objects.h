#pragma once
// Events and waits. An event is a kernel object reached through a handle; a waiting thread costs
// no CPU. On Windows these are the system's own; the POSIX backend waits in poll().

#include "platform/win_types.h"

#if !defined(_WIN32)

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Security attributes and names are not supported: pass nullptr.
HANDLE CreateEventA(void* attributes, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL CloseHandle(HANDLE handle);

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Waits for any of the objects (waitAll must be FALSE); the lowest signalled index wins.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

void Sleep(DWORD milliseconds);

#endif
