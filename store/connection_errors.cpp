/*
 * Builds the wording of the connection's failures. Each message is "Cannot connect to" or "Cannot
 * create" the named settings database, then a clause chosen by the Firebird error code, then the
 * library's own message on its own line. Every resulting EDatabaseError keeps the cause's code, or
 * isc_network_error for an unreached server, so callers can still test it. The Is… predicates sort
 * error codes into groups: nothing answered locally, connection lost, and row conflict.
 */
#include "store/connection_errors.h"

#include <firebird/Interface.h>

#include "store/fb_kit.h"

namespace {

std::string Named(const std::string& location) {
    return "settings database \"" + location + "\"";
}

std::string Failed(const std::string& location, bool creating) {
    return std::string(creating ? "Cannot create the " : "Cannot connect to the ") +
           Named(location);
}

// On a create, isc_io_error means the file could not be made. This is checked before the switch,
// where the same code means a missing file on an attach. An unknown code adds no clause, so ".\n"
// follows the database's name directly.
std::string Kind(long code, bool creating) {
    if (creating && code == isc_io_error)
        return ": the database file cannot be made (it exists already, or its folder is not "
               "writable)";
    switch (code) {
        case isc_login:
            return ": the server refused the user name or password (ISC_USER, ISC_PASSWORD)";
        case isc_io_error:
            return ": the database file is missing or cannot be opened";
        case isc_network_error:
            return ": the database server cannot be reached";
        default:
            return "";
    }
}

}  // namespace

EDatabaseError ConnectFailed(const std::string& location, const EDatabaseError& cause,
                             bool creating) {
    // For example, an attach to "MV.GDB" refused with isc_login reads: Cannot connect to the
    // settings database "MV.GDB": the server refused the user name or password (ISC_USER,
    // ISC_PASSWORD). A newline and the library's text follow.
    return EDatabaseError(
        Failed(location, creating) + Kind(cause.ErrorCode(), creating) + ".\n" + cause.what(),
        cause.ErrorCode());
}

bool NothingAnsweredLocally(long errorCode) {
    return errorCode == isc_network_error || errorCode == isc_unavailable;
}

EDatabaseError EngineMissing(const std::string& location, const EDatabaseError& cause,
                             const std::string& pluginsFolder, bool creating) {
    // Names the engine plugin, the folder it was looked for in and kFbKit's install hint.
    return EDatabaseError(Failed(location, creating) +
                              ": the Firebird client has no embedded engine (it cannot load " +
                              kFbKit.EnginePlugin + " from \"" + pluginsFolder +
                              "\") and no Firebird server answers on this machine; " +
                              kFbKit.EngineHint + ".\n" + cause.what(),
                          cause.ErrorCode());
}

EDatabaseError ServerNotReached(const std::string& location, const std::string& reason) {
    // There is no cause here, so the code is set to isc_network_error, which both IsConnectionLost
    // and NothingAnsweredLocally accept.
    return EDatabaseError(Failed(location, false) + ": " + reason + ".", isc_network_error);
}

// Network failures, a lost connection and a shutdown of the attachment or of the database all
// count.
bool IsConnectionLost(long errorCode) {
    switch (errorCode) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_conn_lost:
        case isc_lost_db_connection:
        case isc_att_shutdown:
        case isc_shutdown:
            return true;
        default:
            return false;
    }
}

EDatabaseError ConnectionLost(const std::string& location, const EDatabaseError& cause) {
    return EDatabaseError("The connection to the " + Named(location) +
                              " was lost; the next action connects again.\n" + cause.what(),
                          cause.ErrorCode());
}

bool IsRowConflict(long errorCode) {
    return errorCode == isc_lock_conflict || errorCode == isc_deadlock ||
           errorCode == isc_update_conflict;
}

// Names no location; the library's message follows on the next line.
EDatabaseError RowConflict(const EDatabaseError& cause) {
    return EDatabaseError(
        "Another station is changing the same row at this moment; nothing was changed here. "
        "Try again.\n" +
            std::string(cause.what()),
        cause.ErrorCode());
}
