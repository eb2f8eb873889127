// Last errors on Windows: the system's own, with its own descriptions.

#include "platform/last_error.h"

#include <cstdio>

// Sets the thread's last error and returns FALSE, so a failing BOOL function can report a chosen
// code in one statement.
BOOL FailWith(DWORD code) {
    SetLastError(code);
    return FALSE;
}

std::string OsErrorDescription(DWORD code) {
    // Zero records no failure, so a general message is given instead of the system's text for
    // success.
    if (code == ERROR_SUCCESS) return "A call to an OS function failed";
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string description = length ? std::string(text, length) : std::string();
    if (text) LocalFree(text);
    // System message texts end in CR LF; the trailing line breaks are trimmed.
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r'))
        description.pop_back();
    if (!description.empty()) return description;
    // When the system has no text for the code, its number is given instead, for example "Unknown
    // error 12345.".
    char unknown[48];
    std::snprintf(unknown, sizeof unknown, "Unknown error %lu.", static_cast<unsigned long>(code));
    return unknown;
}

std::string SysErrorMessage(DWORD code) {
    char head[64];
    std::snprintf(head, sizeof head, "System Error.  Code: %lu.", static_cast<unsigned long>(code));
    return std::string(head) + "\n" + OsErrorDescription(code);
}
