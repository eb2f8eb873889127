/*
 * Opens the simulator's end of the line and owns its descriptors through UniqueFd.
 * NewPseudoTerminal creates, grants and unlocks a master, then opens its slave and sets it raw at
 * 115200. OpenDevice opens an existing device, sets it raw and flushes it. Any failing step throws
 * with errno, and the half-built line closes its descriptors as it unwinds.
 */
#include "controller_line.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Raw: no echo of the commands back to the station, no line editing, no CR/LF mapping.
void MakeRaw(int fd, const std::string& path) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) Fail(path);
    cfmakeraw(&t);
    cfsetspeed(&t, B115200);
    if (tcsetattr(fd, TCSANOW, &t) != 0) Fail(path);
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
    // Releasing o first means that on self-assignment reset sees -1, closes nothing and takes the
    // same descriptor back.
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

ControllerLine ControllerLine::NewPseudoTerminal() {
    ControllerLine line;
    line.fd_.reset(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!line.open()) Fail("posix_openpt");
    if (grantpt(line.fd()) != 0) Fail("grantpt");
    if (unlockpt(line.fd()) != 0) Fail("unlockpt");
    char name[256];
    if (ptsname_r(line.fd(), name, sizeof name) != 0) Fail("ptsname_r");
    line.path_ = name;
    // The slave is opened blocking, since here it is only held and set raw, never read.
    line.slave_.reset(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (line.slave_.get() < 0) Fail("open slave");
    // Raw mode goes on the slave, the side the station opens as its port.
    MakeRaw(line.slave_.get(), line.path_);
    return line;
}

ControllerLine ControllerLine::OpenDevice(const std::string& path) {
    ControllerLine line;
    line.fd_.reset(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!line.open()) Fail(path);
    line.path_ = path;
    MakeRaw(line.fd(), path);
    // A controller that comes on sees nothing of what the line carried before it.
    tcflush(line.fd(), TCIOFLUSH);
    return line;
}

void ControllerLine::close() {
    slave_.reset();
    fd_.reset();
}
