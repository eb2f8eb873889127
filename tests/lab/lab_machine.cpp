/*
 * Runs the lab machine as a child QEMU process. The constructor spawns it with its messages in a
 * log, connects the agent shell and the QMP monitor, looks up the two pseudo-terminals over QMP
 * and holds them open, then waits for the agent's greeting and the adapter's device node. A
 * failure at any step stops QEMU and rethrows with the log tails. Stop asks QEMU to quit over QMP,
 * kills it after ten seconds and drops every connection and held end.
 */
#include "lab_machine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Clock = UnixStream::Clock;
using namespace std::chrono_literals;

// TCG boots the kernel and starts the agent in about 10 s; a loaded machine takes longer.
constexpr auto kBootTime = 180s;
constexpr auto kQuitTime = 10s;
constexpr int kAttachSeconds = 30;

const char* const kUartChardev = "uart";
const char* const kAdapterChardev = "adapter-line";
const char* const kAdapterId = "adapter";

// panic=-1 makes the kernel reboot at once on a panic, and -no-reboot turns that reboot into
// QEMU's exit, so a crashed guest ends the process instead of booting again.
std::vector<std::string> QemuArguments(const std::string& imageDir, const std::string& agent,
                                       const std::string& sockets, const std::string& console) {
    const std::string uart = kUartChardev;
    const std::string adapter = kAdapterChardev;
    // clang-format off
    return {
        "qemu-system-x86_64",
        "-accel", "tcg", "-machine", "pc", "-m", "1024", "-smp", "1",
        "-nodefaults", "-no-user-config", "-display", "none", "-no-reboot",
        "-kernel", imageDir + "/vmlinuz", "-initrd", imageDir + "/initramfs.gz",
        "-append", "console=ttyS0 panic=-1 lab.agent=" + agent,
        // ttyS0: the guest's console, into a file.
        "-serial", "file:" + console,
        // ttyS1: a 16550 UART.
        "-chardev", "pty,id=" + uart, "-serial", "chardev:" + uart,
        // ttyUSB0: an FTDI adapter on an xHCI controller.
        "-chardev", "pty,id=" + adapter,
        "-device", "qemu-xhci,id=xhci",
        "-device", "usb-serial,bus=xhci.0,chardev=" + adapter + ",id=" + kAdapterId,
        "-virtfs", "local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap",
        // The command agent's port. QEMU waits for the host to connect before it starts the
        // machine, so nothing the agent says is lost.
        "-device", "virtio-serial-pci",
        "-chardev", "socket,id=agent,path=" + sockets + "/agent.sock,server=on,wait=on",
        "-device", "virtserialport,chardev=agent,name=lab.agent",
        "-qmp", "unix:" + sockets + "/qmp.sock,server=on,wait=off",
    };
    // clang-format on
}

pid_t Spawn(const std::vector<std::string>& arguments, const std::string& logPath) {
    // execvp needs mutable char pointers, so argv points into these copies, which live until the
    // exec.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    // O_CLOEXEC keeps this descriptor out of QEMU itself; the dup2 copies on descriptors 1 and 2
    // do not carry the flag.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) throw std::runtime_error("cannot write " + logPath);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        execvp(argv[0], argv.data());
        // stderr already goes to the log here, and 127 is the exit status sh uses for a command
        // that could not run.
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    close(log);
    if (pid < 0) throw std::runtime_error("fork failed");
    return pid;
}

// The deque keeps only the last `lines` lines; a file that cannot be read gives empty text.
std::string Tail(const std::string& path, std::size_t lines) {
    std::ifstream in(path);
    std::deque<std::string> last;
    for (std::string line; std::getline(in, line);) {
        last.push_back(line);
        if (last.size() > lines) last.pop_front();
    }
    std::string text;
    for (const auto& line : last) text += line + "\n";
    return text;
}

}  // namespace

LabMachine::LabMachine(const std::string& imageDir, const std::string& agentScript)
    : consoleLog_(imageDir + "/console.log"), qemuLog_(imageDir + "/qemu.log") {
    try {
        Start(imageDir, agentScript);
    } catch (const std::exception& e) {
        Stop();
        throw std::runtime_error(std::string("the lab machine did not come up: ") + e.what() +
                                 "\n" + LogTails());
    }
}

LabMachine::~LabMachine() {
    Stop();
}

void LabMachine::Start(const std::string& imageDir, const std::string& agentScript) {
    for (const char* file : {"/vmlinuz", "/initramfs.gz"})
        if (access((imageDir + file).c_str(), R_OK) != 0)
            throw std::runtime_error("no " + imageDir + file +
                                     " (scripts/lab-image.sh makes it; make lab runs it)");
    const std::string sockets = sockets_.Path().string();
    qemu_ = Spawn(QemuArguments(imageDir, agentScript, sockets, consoleLog_), qemuLog_);
    const auto deadline = Clock::now() + kBootTime;
    auto running = [this] { return Running(); };
    // The agent's socket is connected first because QEMU waits for it (wait=on) before starting
    // the machine; `running` ends both connection attempts once QEMU has exited.
    shell_ = std::make_unique<GuestShell>(sockets + "/agent.sock", deadline, running);
    monitor_ = std::make_unique<QemuMonitor>(sockets + "/qmp.sock", deadline, running);
    // The host ends are held before waiting on the guest, since QEMU attaches the adapter only
    // while its host end is open.
    FindLineEnds();
    if (!shell_->WaitUntilReady(deadline)) throw std::runtime_error("the agent never started");
    if (!WaitInGuest("test -c /dev/ttyUSB0", kAttachSeconds))
        throw std::runtime_error("the FTDI adapter did not attach");
}

bool LabMachine::Running() {
    if (qemu_ <= 0) return false;
    int status = 0;
    // waitpid returns qemu_ only once it has exited, and that call reaps it, so the pid is cleared
    // and never waited for again.
    if (waitpid(qemu_, &status, WNOHANG) != qemu_) return true;
    qemu_ = -1;
    return false;
}

// QEMU names the pseudo-terminal it made for each line as "pty:/dev/pts/N".
void LabMachine::FindLineEnds() {
    const QJsonArray chardevs = monitor_->Execute("query-chardev").toArray();
    for (const QJsonValue& c : chardevs) {
        const QString file = c["filename"].toString();
        if (!file.startsWith("pty:")) continue;
        const std::string path = file.mid(4).toStdString();
        // Labels are the chardev ids given in QemuArguments; any other chardev is ignored.
        if (c["label"].toString() == kUartChardev) uartEnd_ = path;
        if (c["label"].toString() == kAdapterChardev) adapterEnd_ = path;
    }
    if (uartEnd_.empty() || adapterEnd_.empty())
        throw std::runtime_error("QEMU did not name both lines' pseudo-terminals");
    uartHold_ = std::make_unique<HeldTerminal>(uartEnd_);
    adapterHold_ = std::make_unique<HeldTerminal>(adapterEnd_);
}

void LabMachine::Stop() {
    // Also runs from the constructor's failure path, where monitor_ may not exist yet and qemu_
    // may still be -1; each step checks for that.
    if (monitor_ && Running()) {
        try {
            monitor_->Execute("quit");
        } catch (const std::exception&) {
            // It is killed below.
        }
    }
    const auto deadline = Clock::now() + kQuitTime;
    while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
    if (Running()) {
        kill(qemu_, SIGKILL);
        waitpid(qemu_, nullptr, 0);
        qemu_ = -1;
    }
    shell_.reset();
    monitor_.reset();
    uartHold_.reset();
    adapterHold_.reset();
}

GuestResult LabMachine::Run(const std::string& command, int limitSeconds) {
    return shell_->Run(command, limitSeconds);
}

bool LabMachine::WaitInGuest(const std::string& condition, int seconds) {
    // Tries seconds*10 times with 0.1 s sleeps: 30 seconds gives 300 tries, and the agent's limit
    // of 40 s leaves room for the time the tests themselves take.
    const std::string loop = "i=0; until " + condition + "; do [ $i -ge " +
                             std::to_string(seconds * 10) +
                             " ] && exit 1; i=$((i+1)); sleep 0.1; done";
    return Run(loop, seconds + 10).exitCode == 0;
}

void LabMachine::PullAdapter() {
    // device_del returns before the device is gone; removal is confirmed by the DEVICE_DELETED
    // event, which may already have been queued while the command ran.
    monitor_->Execute("device_del", {{"id", kAdapterId}});
    if (!monitor_->WaitForDeviceEvent("DEVICE_DELETED", kAdapterId, 30s))
        throw std::runtime_error("QEMU did not remove the adapter");
    adapterPulled_ = true;
}

void LabMachine::PlugAdapter() {
    // Returns once QEMU has accepted the device, without waiting for the guest to see it; the same
    // chardev and id as at boot keep the same host end.
    monitor_->Execute("device_add", {{"driver", "usb-serial"},
                                     {"bus", "xhci.0"},
                                     {"chardev", kAdapterChardev},
                                     {"id", kAdapterId}});
    adapterPulled_ = false;
}

std::string LabMachine::LogTails() const {
    return "--- " + qemuLog_ + " (last lines)\n" + Tail(qemuLog_, 20) + "--- " + consoleLog_ +
           " (last lines)\n" + Tail(consoleLog_, 40);
}
