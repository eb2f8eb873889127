// The bare floor: one thread blocked in poll() and read() on a raw descriptor.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "adapters.h"

namespace peers {

namespace {

// The descriptor is non-blocking, so a read finds EAGAIN instead of waiting. Clearing CSTOPB,
// PARENB and CRTSCTS gives one stop bit, no parity and no hardware flow control.
int OpenRaw(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, B115200);
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Rounds up to whole milliseconds so that poll does not wake just before the deadline: 1.2 ms left
// gives 2. A deadline that has passed gives 0, which makes poll return at once.
int MsUntil(std::int64_t deadlineNs) {
    const std::int64_t left = deadlineNs - NowNs();
    return left <= 0 ? 0 : static_cast<int>((left + 999999) / 1000000);
}

}  // namespace

int RunFloor(ChildContext& context) {
    PacketSink sink(context);
    const int fd = OpenRaw(context.path);
    if (fd < 0) {
        std::perror("floor");
        SendToken(context, kTokenFailed);
        return 1;
    }
    const bool polling = context.mode == Mode::Poll;
    std::int64_t nextPoll = NowNs() + std::int64_t(kPollIntervalMs) * 1000000;
    ReportReady(context);
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // EINTR does not end the loop; it only falls through to the checks below.
        if (poll(&p, 1, polling ? MsUntil(nextPoll) : -1) < 0 && errno != EINTR) break;
        if (polling && NowNs() >= nextPoll) {
            (void)!write(fd, PollCommand().data(), PollCommand().size());
            // The step is added to the previous deadline, so the polls keep to their schedule even
            // after a late wake-up.
            nextPoll += std::int64_t(kPollIntervalMs) * 1000000;
        }
        // POLLHUP and POLLERR also lead to a read, so a hang-up shows up as a read of 0 bytes or a
        // read error.
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        // Read returns 0 at end of file. An error other than EAGAIN ends the loop, while EAGAIN
        // only means nothing was waiting.
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            sink.Feed(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EAGAIN)
            break;
    }
    ReportHangup(context);
    pause();  // stays open and idle, like the other adapters after a hang-up
    return 0;
}

}  // namespace peers
