/*
 * Starts one adapter executable per run and gives the driver its handle on it. Start makes an
 * anonymous shared-memory record and two pipes, then forks. The child may be pinned to one CPU,
 * clears close-on-exec on its three descriptors and executes the adapter with their numbers as
 * arguments. The parent keeps the write end of the control pipe and the read end of the answer
 * pipe, and the constructor waits up to ten seconds for a ready or failed token. WaitToken is the
 * only reader of the answer pipe here, so usage answers, acks and hang-up reports all pass through
 * it in arrival order; the destructor kills and reaps the child before unmapping the record.
 */
#include "adapter_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace peers {

namespace {

// Looks for the adapter beside the running program: libserialport gets its own executable, and
// every other library name goes to the shared one, whose RunLibrary picks by name.
std::string AdapterPath(const std::string& library) {
    // Zero-filled and read into one byte less than its size, so the path always stays terminated.
    char self[PATH_MAX] = {};
    (void)!readlink("/proc/self/exe", self, sizeof self - 1);
    const auto dir = std::filesystem::path(self).parent_path();
    return (dir / (library == "libserialport" ? "peer_adapter_lsp" : "peer_adapter")).string();
}

// Clears only FD_CLOEXEC, keeping the other flag bits, so the descriptor survives execl; it runs
// in the child, so the parent's copy stays close-on-exec.
void KeepOnExec(int fd) {
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
}

}  // namespace

// The unshare gives this process its own mount namespace, the recursive private remount keeps
// later mounts from reaching the host, and the tmpfs hides the real /sys/class/tty. For /dev/pts/3
// the name is pts/3, so it makes pts/3 and bench-device and links pts/3/device to
// ../../bench-device.
bool ArrangeSysfsEntry(const std::string& device) {
    // libserialport looks for /sys/class/tty/<name after /dev/>/device; for /dev/pts/N that is
    // pts/N, which the kernel never makes.
    const std::string name = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
    const std::string root = "/sys/class/tty";
    if (unshare(CLONE_NEWNS) != 0) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (mount("tmpfs", root.c_str(), "tmpfs", 0, nullptr) != 0) return false;
    std::error_code error;
    // Errors are gathered but not checked; a missing directory shows up as the symlink call
    // failing.
    std::filesystem::create_directories(root + "/" + name, error);
    std::filesystem::create_directories(root + "/bench-device", error);
    const auto relative =
        std::filesystem::relative(root + "/bench-device", root + "/" + name, error);
    return symlink(relative.c_str(), (root + "/" + name + "/device").c_str()) == 0;
}

// Ready only when a ready token arrives within ten seconds; a failed token also ends the wait, and
// lastFailed_ then makes it not ready.
AdapterProcess::AdapterProcess(const std::string& library, const std::string& device, bool poll) {
    Start(library, device, poll);
    ready_ =
        WaitToken([](std::uint32_t t) { return t == kTokenReady || t == kTokenFailed; }, 10000) &&
        !lastFailed_;
}

void AdapterProcess::Start(const std::string& library, const std::string& device, bool poll) {
    // Both processes map the same pages of this memory file, so counters and timestamps the
    // adapter writes are read here directly.
    sharedFd_ = memfd_create("peers", MFD_CLOEXEC);
    (void)!ftruncate(sharedFd_, sizeof(SharedRecord));
    shared_ = static_cast<SharedRecord*>(
        mmap(nullptr, sizeof(SharedRecord), PROT_READ | PROT_WRITE, MAP_SHARED, sharedFd_, 0));
    // control carries slot bytes from driver to adapter and answer carries 32-bit tokens back;
    // every end starts close-on-exec, so only the three chosen ones reach the adapter.
    int control[2], answer[2];
    (void)!pipe2(control, O_CLOEXEC);
    (void)!pipe2(answer, O_CLOEXEC);
    // Resolved before fork, so the child only has to exec.
    const std::string program = AdapterPath(library);
    pid_ = fork();
    if (pid_ == 0) {
        // Set in the child before exec, so the adapter and every thread it later starts inherit
        // the affinity.
        if (pinnedCpu_ >= 0) {
            cpu_set_t cpus;
            CPU_ZERO(&cpus);
            CPU_SET(pinnedCpu_, &cpus);
            sched_setaffinity(0, sizeof cpus, &cpus);  // kept across exec, by every thread
        }
        KeepOnExec(sharedFd_);
        KeepOnExec(control[0]);
        KeepOnExec(answer[1]);
        // Done after fork and before exec so only this child sees the made-up entry; on failure
        // the child writes a failed token itself, which ends the constructor's wait at once
        // instead of at its deadline.
        if (library == "libserialport" && !ArrangeSysfsEntry(device)) {
            std::fprintf(stderr, "libserialport: no private sysfs entry: %s\n",
                         std::strerror(errno));
            std::uint32_t failed = kTokenFailed;
            (void)!write(answer[1], &failed, sizeof failed);
            _exit(1);
        }
        const std::string fds[] = {std::to_string(sharedFd_), std::to_string(control[0]),
                                   std::to_string(answer[1])};
        // Argument order matches ParseChild: library, mode, device, then the shared, control and
        // answer descriptor numbers.
        execl(program.c_str(), program.c_str(), library.c_str(), poll ? "poll" : "listen",
              device.c_str(), fds[0].c_str(), fds[1].c_str(), fds[2].c_str(), nullptr);
        // Reached only when execl failed; _exit skips atexit handlers and stdio flushes inherited
        // from the parent.
        std::perror(program.c_str());
        _exit(127);
    }
    // The parent closes the child's ends, so once the adapter exits a read on the answer pipe sees
    // end of file.
    close(control[0]);
    close(answer[1]);
    controlFd_ = control[1];
    answerFd_ = answer[0];
}

// Adapters run until ended from outside, so the child is killed outright and then reaped so no
// zombie remains.
AdapterProcess::~AdapterProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(controlFd_);
    close(answerFd_);
    munmap(shared_, sizeof(SharedRecord));
    close(sharedFd_);
}

// The deadline is absolute, so a poll that returns nothing retries with only the time left; the
// remainder rounds up to whole milliseconds, e.g. 1.2 ms left polls for 2 ms. Every token read
// updates lastFailed_, and tokens the predicate rejects are dropped.
bool AdapterProcess::WaitToken(const std::function<bool(std::uint32_t)>& wanted, int timeoutMs) {
    const std::int64_t deadline = NowNs() + std::int64_t(timeoutMs) * 1000000;
    for (;;) {
        const std::int64_t left = deadline - NowNs();
        if (left <= 0) return false;
        pollfd p{answerFd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>((left + 999999) / 1000000)) <= 0) continue;
        std::uint32_t token;
        // A short read, including end of file after the adapter exits, ends the wait as false.
        if (read(answerFd_, &token, sizeof token) != sizeof token) return false;
        lastFailed_ = token == kTokenFailed;
        if (wanted(token)) return true;
    }
}

// The slot byte makes the meter thread store its reading in that slot before sending a usage
// token, so the slot is read after that token; readings in slots 0 and 1 serve as before and
// after.
Usage AdapterProcess::ReadUsage(int slot) {
    const char command = slot ? '1' : '0';
    (void)!write(controlFd_, &command, 1);
    WaitToken([](std::uint32_t t) { return t == kTokenUsage; }, 5000);
    return shared_->usage[slot ? 1 : 0];
}

}  // namespace peers
