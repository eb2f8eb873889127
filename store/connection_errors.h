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
// Whether a failed attach to a local location found nothing at all to open it: neither the
// embedded engine nor a server on this machine (the client's hand-over to "localhost" failed,
// or no provider took the attach).
bool NothingAnsweredLocally(long errorCode);
// That attach, when the client could not load its embedded engine (fb_engine.h): names the
// engine, the client's plugins folder it was looked for in and what to install (fb_kit.h).
EDatabaseError EngineMissing(const std::string& location, const EDatabaseError& cause,
                             const std::string& pluginsFolder, bool creating = false);
// A server found unreachable before the attach (see server_probe.h).
EDatabaseError ServerNotReached(const std::string& location, const std::string& reason);

// Whether a failure means the connection itself is gone (server stopped or unreachable,
// connection or database shut down), so that only a new attach can go on.
bool IsConnectionLost(long errorCode);
EDatabaseError ConnectionLost(const std::string& location, const EDatabaseError& cause);

// Whether a change was refused because another connection holds the same row.
bool IsRowConflict(long errorCode);
EDatabaseError RowConflict(const EDatabaseError& cause);
