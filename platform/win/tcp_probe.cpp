/*
 * Tells whether a TCP connection to host and port can be made within a timeout. It starts Winsock
 * for the call, tries each resolved address in turn and sorts the outcome into connected, refused,
 * timed out, unknown host, or failed with the system's text. Winsock, the address list and each
 * socket are released by their owners' destructors on every return.
 */
#include "platform/tcp_probe.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/last_error.h"

namespace {

struct Winsock {
    bool ready = false;
    Winsock() {
        WSADATA data;
        // Asks for Winsock 2.2, and WSACleanup runs only after a start that succeeded, so each
        // WSAStartup is matched once.
        ready = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~Winsock() {
        if (ready) WSACleanup();
    }
};

struct AddressList {
    addrinfo* head = nullptr;
    ~AddressList() {
        if (head) freeaddrinfo(head);
    }
};

struct Socket {
    SOCKET s = INVALID_SOCKET;
    ~Socket() {
        if (s != INVALID_SOCKET) closesocket(s);
    }
};

// 0 when connected, else the Winsock error of the failure (WSAETIMEDOUT past the deadline).
int ConnectWithin(const addrinfo& address, int timeoutMs) {
    Socket s{socket(address.ai_family, address.ai_socktype, address.ai_protocol)};
    if (s.s == INVALID_SOCKET) return WSAGetLastError();
    u_long nonBlocking = 1;
    // A non-blocking socket makes connect return at once, so select can bound the wait.
    if (ioctlsocket(s.s, FIONBIO, &nonBlocking) != 0) return WSAGetLastError();
    if (connect(s.s, address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) return 0;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return WSAGetLastError();
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s.s, &writable);
    FD_SET(s.s, &failed);
    // Splits the timeout into seconds and microseconds, for example 2500 ms into 2 s and 500000
    // us.
    timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // Winsock ignores the first argument; a connection that succeeds shows in the writable set,
    // and one that fails shows in the failed set.
    const int ready = select(0, nullptr, &writable, &failed, &wait);
    if (ready == 0) return WSAETIMEDOUT;
    if (ready < 0) return WSAGetLastError();
    int error = 0;
    int length = sizeof error;
    // SO_ERROR holds the connection's outcome, which is 0 when it succeeded.
    if (getsockopt(s.s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return WSAGetLastError();
    return error;
}

}  // namespace

TcpProbe ProbeTcp(const std::string& host, const std::string& port, int timeoutMs) {
    Winsock winsock;
    if (!winsock.ready) return {TcpProbe::Result::kFailed, "Windows Sockets did not start"};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    AddressList addresses;
    if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses.head))
        return {TcpProbe::Result::kUnknownHost, OsErrorDescription(static_cast<DWORD>(rc))};
    // The error of the last address tried decides the result when no address connects.
    int error = WSAENOTCONN;
    for (const addrinfo* a = addresses.head; a; a = a->ai_next)
        if ((error = ConnectWithin(*a, timeoutMs)) == 0) return {TcpProbe::Result::kConnected, {}};
    if (error == WSAECONNREFUSED) return {TcpProbe::Result::kRefused, {}};
    if (error == WSAETIMEDOUT) return {TcpProbe::Result::kTimedOut, {}};
    return {TcpProbe::Result::kFailed, OsErrorDescription(static_cast<DWORD>(error))};
}
