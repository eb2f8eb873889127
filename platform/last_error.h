#pragma once
// The calling thread's last OS error: on Windows the system's, on POSIX with errno mapped to the
// Windows codes callers test.

#include <string>

#include "platform/win_types.h"

#if !defined(_WIN32)
DWORD GetLastError();
void SetLastError(DWORD code);

// The Windows code for an errno value (ENOENT 2, EACCES/EBUSY 5, EIO 31, EINVAL 87, ...).
DWORD ErrnoToWinError(int err);
// Sets the last error from errno and returns FALSE, the usual tail of a failing call.
BOOL FailWithErrno();
#endif

// Sets the last error and returns FALSE, the usual tail of a failing call.
BOOL FailWith(DWORD code);

// The text shown for an OS error: "System Error.  Code: <n>." followed by a line break and the
// system's description ("A call to an OS function failed" for 0).
std::string SysErrorMessage(DWORD code);
std::string OsErrorDescription(DWORD code);
