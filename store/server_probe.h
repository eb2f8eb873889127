#pragma once
// Whether a database server answers at all, asked before the client library attaches.
//
// The library reports a server that refuses, a host that never answers and a name that does not
// resolve with one and the same message, and waits minutes for a host that never answers. A
// plain TCP connect with a deadline tells them apart in a few seconds; when it succeeds the
// connection is closed at once and the library attaches as usual.

#include <optional>
#include <string>

#include "store/database_location.h"

// The client's default server port, from its firebird.conf (3050 unless changed there).
std::string DefaultServerPort();

// Nothing when something accepts connections at the location's host and port; otherwise why
// not, in a few words naming the host and port. Waits at most `timeoutMs` for the connection.
std::optional<std::string> ServerUnreachable(const TDatabaseLocation& location, int timeoutMs);
