/*
 * Starts the program at CTLSIM_PATH in a child process whose standard output goes into a pipe, and
 * takes the first line it prints as the device path. Stop ends the child with SIGTERM and reaps
 * it, and WaitForExit reaps it once it ends by itself. Both set pid_ to -1, so a later Stop or the
 * destructor does nothing. ReadCommandLog rereads a log of tab-separated millisecond and text
 * lines until enough lines are there or the wait is over.
 */
#include "support/ctlsim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(10);

std::string ReadFirstLine(int fd) {
    std::string line;
    const auto end = Clock::now() + kDeadline;
    // The loop stops on a newline, the 10 s deadline, a failed poll or end of file once ctlsim has
    // exited. In every case but the newline, the constructor gets an exception.
    while (line.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (Clock::now() >= end || poll(&p, 1, 100) < 0) break;
        char buf[256];
        if (p.revents == 0) continue;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    if (line.find('\n') == std::string::npos) throw std::runtime_error("ctlsim printed no device");
    return line.substr(0, line.find('\n'));
}

}  // namespace

CtlsimProcess::CtlsimProcess(const std::vector<std::string>& args) {
    int out[2];
    // O_CLOEXEC keeps both pipe ends out of ctlsim after exec; the dup2 copy on standard output
    // does not carry the flag, so only that one survives.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> all{CTLSIM_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into `all`, which stays alive through the execv.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's write end closed, read sees end of file as soon as the child exits.
    close(out[1]);
    try {
        device_ = ReadFirstLine(out[0]);
    } catch (...) {
        close(out[0]);
        // The child is stopped and reaped before the exception leaves, since no destructor runs
        // for a half-built object.
        Stop();
        throw;
    }
    close(out[0]);
}

CtlsimProcess::~CtlsimProcess() {
    Stop();
}

int CtlsimProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

int CtlsimProcess::WaitForExit(int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (int status = 0; pid_ > 0;) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return status;
        }
        if (Clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::vector<LogLine> ReadCommandLog(const std::string& path, std::size_t count,
                                    std::chrono::milliseconds wait) {
    std::vector<LogLine> lines;
    const auto end = Clock::now() + wait;
    for (;;) {
        lines.clear();
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            const auto tab = line.find('\t');
            // Lines without a tab are skipped. The whole file is reread every round, so no line is
            // counted twice.
            if (tab == std::string::npos) continue;
            lines.push_back({std::stoull(line.substr(0, tab)), line.substr(tab + 1)});
        }
        if (lines.size() >= count || Clock::now() >= end) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
