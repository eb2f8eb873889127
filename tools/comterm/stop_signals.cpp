/*
 * Routes SIGINT and SIGTERM through a socket pair. The handler writes a byte to fds_[1], a
 * notifier on fds_[0] wakes the event loop, and the slot drains the socket before calling onStop_.
 * The destructor restores the earlier handlers before it closes the sockets.
 */
#include "tools/comterm/stop_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

// The write end for the handler; a signal handler can reach nothing but a global.
volatile std::sig_atomic_t g_wakeFd = -1;

void OnSignal(int) {
    // errno is saved and restored because write may change it under the code the signal
    // interrupted.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_wakeFd, &byte, 1);
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
    // Nonblocking ends mean a burst of signals cannot block the handler on a full socket, and the
    // drain loop stops once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    g_wakeFd = fds_[1];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        char bytes[16];
        while (::read(fds_[0], bytes, sizeof bytes) > 0) {
        }
        onStop_();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &oldInt_);
    ::sigaction(SIGTERM, &action, &oldTerm_);
}

StopSignals::~StopSignals() {
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
    notifier_.reset();
    g_wakeFd = -1;
    ::close(fds_[0]);
    ::close(fds_[1]);
}
