// Linked into the libserialport adapter only. A pseudo-terminal has no modem lines, and
// libserialport refuses to open a device whose TIOCMGET fails, so the modem-line requests that
// a pseudo-terminal rejects with ENOTTY answer as a cable with every line up would. Every other
// request goes to the C library unchanged; the executable's definition takes precedence over
// the C library's for the calls libserialport makes.

#include <dlfcn.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdarg>

extern "C" int ioctl(int fd, unsigned long request, ...) {
    using Ioctl = int (*)(int, unsigned long, ...);
    static const Ioctl real = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    const int result = real(fd, request, argument);
    if (result == 0 || errno != ENOTTY) return result;
    switch (request) {
        case TIOCMGET:
            *static_cast<int*>(argument) = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CD;
            return 0;
        case TIOCMSET:
        case TIOCMBIS:
        case TIOCMBIC:
            return 0;
        default:
            return result;
    }
}
