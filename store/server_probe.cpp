#include "store/server_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/fb_master.h"
#include "store/fb_ptr.h"

namespace {

struct AddressList {
    addrinfo* head = nullptr;
    ~AddressList() {
        if (head) freeaddrinfo(head);
    }
};

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) close(fd);
    }
};

// 0 when connected, else the errno of the failure (ETIMEDOUT when the deadline passed).
int ConnectWithin(const addrinfo& address, int timeoutMs) {
    Socket s{socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                    address.ai_protocol)};
    if (s.fd < 0) return errno;
    if (connect(s.fd, address.ai_addr, address.ai_addrlen) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    pollfd p{s.fd, POLLOUT, 0};
    int ready;
    while ((ready = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready == 0) return ETIMEDOUT;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

std::string Where(const TDatabaseLocation& location, const std::string& port) {
    return "host \"" + location.Host + "\" port " + port;
}

}  // namespace

std::string DefaultServerPort() {
    FbPtr<Firebird::IFirebirdConf> conf(FbMaster()->getConfigManager()->getFirebirdConf());
    const unsigned key = conf->getKey("RemoteServicePort");
    const auto port = conf->asInteger(key);
    return std::to_string(port > 0 ? port : 3050);
}

std::optional<std::string> ServerUnreachable(const TDatabaseLocation& location, int timeoutMs) {
    const std::string port = location.Port.empty() ? DefaultServerPort() : location.Port;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    AddressList addresses;
    if (const int rc = getaddrinfo(location.Host.c_str(), port.c_str(), &hints, &addresses.head))
        return "the host name or port is not known (" + Where(location, port) +
               "): " + gai_strerror(rc);
    int error = ENOTCONN;
    for (const addrinfo* a = addresses.head; a; a = a->ai_next)
        if ((error = ConnectWithin(*a, timeoutMs)) == 0) return std::nullopt;
    if (error == ECONNREFUSED)
        return "nothing accepts connections at " + Where(location, port) +
               " (is the Firebird server running there?)";
    if (error == ETIMEDOUT)
        return Where(location, port) + " does not answer within " +
               std::to_string(timeoutMs / 1000) + " s (host unreachable)";
    return "cannot reach " + Where(location, port) + ": " + std::strerror(error);
}
