#pragma once
// Where the settings database lies, in the client library's own connection-string forms.
//
//   /path/MV.GDB or MV.GDB      a local file, opened in-process by the embedded engine
//   host:/path/MV.GDB           a file on a Firebird server (default port)
//   host/port:/path/MV.GDB      the same on another port (a number or a service name)
//   host:alias                  an alias the server's databases.conf defines
//   [::1]/3050:/path            an IPv6 address in brackets
//   C:\Talvo\MV.GDB             on Windows, a local file on drive C (also C:/Talvo/MV.GDB)
//
// The library resolves these itself; this split only serves to say clearly which host and
// port did not answer, and whether the embedded engine was asked. A form not recognised here is
// left to the library as it is. On Windows the library takes a single letter before the colon
// for a drive, so a host with a one-letter name is written with its address or full name there.

#include <string>
#include <string_view>

struct TDatabaseLocation {
    std::string Host;  // empty for a local file
    std::string Port;  // empty for the client's default port
    std::string Path;  // file or alias

    bool Remote() const { return !Host.empty(); }
};

// Whose local paths the text may hold: Windows' may start with a drive letter.
enum class TPathStyle { kPosix, kWindows };
#if defined(_WIN32)
inline constexpr TPathStyle kSystemPathStyle = TPathStyle::kWindows;
#else
inline constexpr TPathStyle kSystemPathStyle = TPathStyle::kPosix;
#endif

TDatabaseLocation ParseDatabaseLocation(std::string_view text, TPathStyle style = kSystemPathStyle);
