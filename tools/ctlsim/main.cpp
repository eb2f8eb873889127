// ctlsim: a stand-in for the machine's motion controller on a pseudo-terminal or on a given
// terminal device.

#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

#include "controller_line.h"
#include "options.h"
#include "sim_loop.h"
#include "text/program_info.h"

namespace {

// The stop signals arrive through a descriptor, so the poll loop sees them like any input.
UniqueFd BlockStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    return UniqueFd(signalfd(-1, &set, SFD_CLOEXEC));
}

// Replaces an old link at `path`, never a file or folder that is not one.
bool MakeLink(const std::string& target, const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "ctlsim: %s exists and is not a symbolic link\n", path.c_str());
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "ctlsim: cannot link %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (AnswerInfoOption(args, "ctlsim", kUsage, std::cout)) return 0;
    std::string error;
    auto options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "ctlsim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    bool linked = false;
    try {
        UniqueFd signals = BlockStopSignals();
        ControllerLine line = options->device.empty() ? ControllerLine::NewPseudoTerminal()
                                                      : ControllerLine::OpenDevice(options->device);
        if (!options->link.empty()) {
            if (!MakeLink(line.devicePath(), options->link)) return 1;
            linked = true;
        }
        std::printf("%s\n", line.devicePath().c_str());
        std::fflush(stdout);
        SimLoop(*options, line, signals.get()).Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ctlsim: %s\n", e.what());
        if (linked) unlink(options->link.c_str());
        return 1;
    }
    if (linked) unlink(options->link.c_str());
    return 0;
}
