/*
 * Resolves a host and port to stream addresses and tries a non-blocking connect to each in turn,
 * each attempt bounded by the timeout, until one connects. If none connects, the last attempt's
 * error decides the result: refused, timed out, or failed with its errno text. A resolver failure
 * reports an unknown host with its message. RAII holders free the address list and close each
 * socket on every return.
 */
#include "platform/tcp_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    // A signal restarts the wait, and each restart waits the full timeout again.
    while ((ready = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready == 0) return ETIMEDOUT;
    int error = 0;
    socklen_t length = sizeof error;
    // Once the socket is writable, SO_ERROR holds the connect's outcome: 0 on success, otherwise
    // its errno, such as ECONNREFUSED.
    if (getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

}  // namespace

TcpProbe ProbeTcp(const std::string& host, const std::string& port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    AddressList addresses;
    if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses.head))
        return {TcpProbe::Result::kUnknownHost, gai_strerror(rc)};
    int error = ENOTCONN;
    // Each attempt overwrites error, so only the last address's failure reaches the result.
    for (const addrinfo* a = addresses.head; a; a = a->ai_next)
        if ((error = ConnectWithin(*a, timeoutMs)) == 0) return {TcpProbe::Result::kConnected, {}};
    if (error == ECONNREFUSED) return {TcpProbe::Result::kRefused, {}};
    if (error == ETIMEDOUT) return {TcpProbe::Result::kTimedOut, {}};
    return {TcpProbe::Result::kFailed, std::strerror(error)};
}
