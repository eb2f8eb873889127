/*
 * Builds a raw pseudo-terminal pair in PtyLine's constructor. The master is opened nonblocking,
 * granted and unlocked; the slave path is then stored and opened, and the slave is set raw at
 * 115200. Each failed step throws with errno, members already built close during the unwind, and
 * close drops the slave before the master.
 */
#include "pty_line.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

[[noreturn]] void Fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
    reset(o.release());
    return *this;
}

int UniqueFd::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

PtyLine::PtyLine() {
    master_.reset(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (master_.get() < 0) Fail("posix_openpt");
    if (grantpt(master_.get()) != 0) Fail("grantpt");
    if (unlockpt(master_.get()) != 0) Fail("unlockpt");
    char name[256];
    if (ptsname_r(master_.get(), name, sizeof name) != 0) Fail("ptsname_r");
    path_ = name;
    // The slave is opened blocking, as it is only held, not read, here.
    slave_.reset(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave_.get() < 0) Fail("open slave");
    // Raw: no echo of the commands back to the station, no line editing, no CR/LF mapping.
    termios t{};
    if (tcgetattr(slave_.get(), &t) != 0) Fail("tcgetattr");
    cfmakeraw(&t);
    cfsetspeed(&t, B115200);
    if (tcsetattr(slave_.get(), TCSANOW, &t) != 0) Fail("tcsetattr");
}

void PtyLine::close() {
    slave_.reset();
    master_.reset();
}
