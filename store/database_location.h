#pragma once
// Where the settings database lies, in the client library's own connection-string forms.
//
//   /path/MV.GDB or MV.GDB      a local file, opened in-process by the embedded engine
//   host:/path/MV.GDB           a file on a Firebird server (default port)
//   host/port:/path/MV.GDB      the same on another port (a number or a service name)
//   host:alias                  an alias the server's databases.conf defines
//   [::1]/3050:/path            an IPv6 address in brackets
//
// The library resolves these itself; this split only serves to say clearly which host and
// port did not answer. A form not recognised here is left to the library as it is.

#include <string>
#include <string_view>

struct TDatabaseLocation {
    std::string Host;  // empty for a local file
    std::string Port;  // empty for the client's default port
    std::string Path;  // file or alias

    bool Remote() const { return !Host.empty(); }
};

TDatabaseLocation ParseDatabaseLocation(std::string_view text);
