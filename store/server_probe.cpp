/*
 * Turns one deadline-bound TCP connect into a short reason naming the host and port, or into
 * nothing when the connect succeeds. When the location names no port, DefaultServerPort supplies
 * it from the client's configuration. ServerUnreachable then gives one message for each probe
 * result, and a plain failure falls through to a general message that carries the probe's own
 * detail.
 */
#include "store/server_probe.h"

#include "platform/tcp_probe.h"
#include "store/fb_master.h"
#include "store/fb_ptr.h"

namespace {

std::string Where(const TDatabaseLocation& location, const std::string& port) {
    return "host \"" + location.Host + "\" port " + port;
}

}  // namespace

std::string DefaultServerPort() {
    FbPtr<Firebird::IFirebirdConf> conf(FbMaster()->getConfigManager()->getFirebirdConf());
    const unsigned key = conf->getKey("RemoteServicePort");
    const auto port = conf->asInteger(key);
    // A key that is missing, zero or negative in the configuration gives 3050.
    return std::to_string(port > 0 ? port : 3050);
}

std::optional<std::string> ServerUnreachable(const TDatabaseLocation& location, int timeoutMs) {
    const std::string port = location.Port.empty() ? DefaultServerPort() : location.Port;
    const TcpProbe probe = ProbeTcp(location.Host, port, timeoutMs);
    switch (probe.result) {
        case TcpProbe::Result::kConnected:
            return std::nullopt;
        case TcpProbe::Result::kUnknownHost:
            return "the host name or port is not known (" + Where(location, port) +
                   "): " + probe.detail;
        case TcpProbe::Result::kRefused:
            return "nothing accepts connections at " + Where(location, port) +
                   " (is the Firebird server running there?)";
        case TcpProbe::Result::kTimedOut:
            // The seconds are truncated: a 2500 ms timeout reads "2 s".
            return Where(location, port) + " does not answer within " +
                   std::to_string(timeoutMs / 1000) + " s (host unreachable)";
        case TcpProbe::Result::kFailed:
            break;
    }
    return "cannot reach " + Where(location, port) + ": " + probe.detail;
}
