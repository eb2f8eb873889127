/*
 * Keeps a per-thread last-error code in the manner of the Win32 API, turns errno values into Win32
 * error codes, and builds the message texts for them. FailWith and FailWithErrno set the code and
 * return 0, so a failing call can record why and report failure in one return statement.
 * OsErrorDescription gives the text for one code, and SysErrorMessage puts a heading with the
 * number in front of it.
 */
#include "platform/last_error.h"

#include <cerrno>
#include <cstdio>

namespace {
// thread_local, so a code set on one thread is never seen by GetLastError on another, and each new
// thread starts at 0.
thread_local DWORD lastError = 0;
}

DWORD GetLastError() {
    return lastError;
}
void SetLastError(DWORD code) {
    lastError = code;
}

// Several errno values collapse into one Win32 code: EACCES, EPERM, EBUSY and EWOULDBLOCK all read
// as ERROR_ACCESS_DENIED. An errno not listed, like a listed device error, becomes
// ERROR_GEN_FAILURE, so the result is never left unset.
DWORD ErrnoToWinError(int err) {
    switch (err) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EBUSY:
        case EWOULDBLOCK:
            return ERROR_ACCESS_DENIED;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EIO:
        case ENXIO:
        case ENODEV:
            return ERROR_GEN_FAILURE;
        case ENOTTY:
        case ENOSYS:
        case EOPNOTSUPP:
            return ERROR_NOT_SUPPORTED;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ETIMEDOUT:
            return ERROR_SEM_TIMEOUT;
        case ECANCELED:
            return ERROR_OPERATION_ABORTED;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Reads errno at the call, so it must run before anything else that could change errno, such as
// another library call or a log line.
BOOL FailWithErrno() {
    return FailWith(ErrnoToWinError(errno));
}

// Always returns 0 (FALSE), so callers can write `return FailWith(code);`.
BOOL FailWith(DWORD code) {
    SetLastError(code);
    return 0;
}

std::string OsErrorDescription(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS:
            return "A call to an OS function failed";
        case ERROR_FILE_NOT_FOUND:
            return "The system cannot find the file specified.";
        case ERROR_PATH_NOT_FOUND:
            return "The system cannot find the path specified.";
        case ERROR_ACCESS_DENIED:
            return "Access is denied.";
        case ERROR_INVALID_HANDLE:
            return "The handle is invalid.";
        case ERROR_NOT_ENOUGH_MEMORY:
            return "Not enough memory resources are available to process this command.";
        case ERROR_BAD_COMMAND:
            return "The device does not recognize the command.";
        case ERROR_GEN_FAILURE:
            return "A device attached to the system is not functioning.";
        case ERROR_NOT_SUPPORTED:
            return "The request is not supported.";
        case ERROR_INVALID_PARAMETER:
            return "The parameter is incorrect.";
        case ERROR_SEM_TIMEOUT:
            return "The semaphore timeout period has expired.";
        case ERROR_OPERATION_ABORTED:
            return "The I/O operation has been aborted because of either a thread exit or an "
                   "application request.";
        case ERROR_IO_INCOMPLETE:
            return "Overlapped I/O event is not in a signaled state.";
        case ERROR_IO_PENDING:
            return "Overlapped I/O operation is in progress.";
        case ERROR_DEVICE_NOT_CONNECTED:
            return "The device is not connected.";
        // Any code without a text of its own is shown by number: a code N not listed yields
        // "Unknown error N.". The 48-byte buffer holds the longest DWORD in decimal.
        default: {
            char text[48];
            std::snprintf(text, sizeof text, "Unknown error %u.", code);
            return text;
        }
    }
}

// The heading and the description are joined by a newline: for a code N with no text of its own
// the result is "System Error.  Code: N." then "Unknown error N." on the next line.
std::string SysErrorMessage(DWORD code) {
    char head[64];
    std::snprintf(head, sizeof head, "System Error.  Code: %u.", code);
    return std::string(head) + "\n" + OsErrorDescription(code);
}
