#pragma once
// The connection's own failures, worded for whoever reads them in the error box: each names the
// database location and what kind of failure it is, then gives the library's message. None
// carries the password.

#include <string>

#include "store/database_error.h"

// An attach (or a create) that failed: a wrong user name or password, a missing file (or one
// that exists already), a server that does not answer, or whatever else the library said.
EDatabaseError ConnectFailed(const std::string& location, const EDatabaseError& cause,
                             bool creating = false);
// A server found unreachable before the attach (see server_probe.h).
EDatabaseError ServerNotReached(const std::string& location, const std::string& reason);

// Whether a failure means the connection itself is gone (server stopped or unreachable,
// connection or database shut down), so that only a new attach can go on.
bool IsConnectionLost(long errorCode);
EDatabaseError ConnectionLost(const std::string& location, const EDatabaseError& cause);

// Whether a change was refused because another connection holds the same row.
bool IsRowConflict(long errorCode);
EDatabaseError RowConflict(const EDatabaseError& cause);
