// line_settings DEVICE: the line settings that the driver of DEVICE holds, as the kernel reports
// them (the speeds as numbers, also those that no Bnnn constant names), on one line:
//
//   ispeed=115200 ospeed=115200 bits=8 parity=none stopbits=1 crtscts=0 ixon=0 ixoff=0
//
// Runs in the lab machine beside a program that has the port open; opening the device here
// changes nothing on the line.

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace {

int DataBits(tcflag_t cflag) {
    switch (cflag & CSIZE) {
        case CS5:
            return 5;
        case CS6:
            return 6;
        case CS7:
            return 7;
        default:
            return 8;
    }
}

const char* Parity(tcflag_t cflag) {
    if (!(cflag & PARENB)) return "none";
    if (cflag & CMSPAR) return (cflag & PARODD) ? "mark" : "space";
    return (cflag & PARODD) ? "odd" : "even";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: line_settings DEVICE\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios2 t{};
    if (fd < 0 || ioctl(fd, TCGETS2, &t) != 0) {
        std::fprintf(stderr, "line_settings: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    close(fd);
    std::printf("ispeed=%u ospeed=%u bits=%d parity=%s stopbits=%d crtscts=%d ixon=%d ixoff=%d\n",
                t.c_ispeed, t.c_ospeed, DataBits(t.c_cflag), Parity(t.c_cflag),
                (t.c_cflag & CSTOPB) ? 2 : 1, (t.c_cflag & CRTSCTS) ? 1 : 0,
                (t.c_iflag & IXON) ? 1 : 0, (t.c_iflag & IXOFF) ? 1 : 0);
    return 0;
}
