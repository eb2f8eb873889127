/*
 * Forks perCore spinning children per online core, or per one core when the count is unknown; Stop
 * kills and reaps them, and runs from the destructor and before a failed fork throws.
 */
#include "cpu_load.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace {

[[noreturn]] void Spin(pid_t parent) {
    // Only system calls from here on: the child of a threaded program may call nothing else.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl, no death signal will come, so the child leaves.
    if (getppid() != parent) _exit(0);
    volatile std::uint64_t spins = 0;
    for (;;) spins = spins + 1;
}

}  // namespace

CpuLoad::CpuLoad(int perCore) {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const pid_t self = getpid();
    for (long i = 0; i < perCore * (cores > 0 ? cores : 1); ++i) {
        const pid_t pid = fork();
        if (pid == 0) Spin(self);
        if (pid < 0) {
            Stop();
            throw std::runtime_error("fork failed");
        }
        pids_.push_back(pid);
    }
}

CpuLoad::~CpuLoad() {
    Stop();
}

void CpuLoad::Stop() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    pids_.clear();
}
