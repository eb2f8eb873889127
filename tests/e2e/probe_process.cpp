/*
 * Starts station_probe as a child process wired to two pipes, collects its output as whole lines
 * and writes commands to its input. ReadSome appends each chunk and splits it at newlines into
 * lines_, keeping any unfinished tail in partial_. WaitForLine and Tagged then read lines_, which
 * only grows. Finish ends the child by closing its input and reaps it, Kill reaps it after
 * SIGKILL, and the destructor kills a child still running.
 */
#include "probe_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

ProbeProcess::ProbeProcess(const std::vector<std::string>& args) {
    int in[2], out[2];
    // O_CLOEXEC keeps every pipe end out of the execed program, except the two that dup2 places on
    // its standard input and output.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<char*> argv;
    std::string program = STATION_PROBE_PATH;
    argv.push_back(program.data());
    // These copies supply the writable char pointers execv needs, and they live in this frame
    // until execv runs.
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit ends the child without running the parent's atexit
        // handlers.
        _exit(127);
    }
    // With the child's ends closed here, read returns end of file once the child exits.
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
}

ProbeProcess::~ProbeProcess() {
    if (pid_ > 0) Kill();
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
}

bool ProbeProcess::ReadSome(int timeoutMs) {
    pollfd fd{fromChild_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return false;
    char buffer[1024];
    const ssize_t n = read(fromChild_, buffer, sizeof buffer);
    if (n <= 0) return false;
    partial_.append(buffer, static_cast<size_t>(n));
    // For example, the input "A\nB" stores line "A" and leaves "B" in partial_ until its newline
    // arrives.
    for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
        lines_.push_back(partial_.substr(0, nl));
        partial_.erase(0, nl + 1);
    }
    return true;
}

bool ProbeProcess::WaitForLine(const std::string& line, int timeoutMs, size_t from) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    // Starting at `from` skips lines that matched before, such as an earlier READY.
    for (size_t seen = from;;) {
        for (; seen < lines_.size(); ++seen)
            if (lines_[seen] == line) return true;
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
    }
}

std::vector<std::string> ProbeProcess::Tagged(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.rfind(prefix + "\t", 0) == 0) out.push_back(l.substr(prefix.size() + 1));
    return out;
}

void ProbeProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    if (write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write to station_probe");
}

void ProbeProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

int ProbeProcess::Finish() {
    if (pid_ <= 0) return -1;
    close(toChild_);
    toChild_ = -1;
    int status = 0;
    // This is the raw wait status, so 0 means the child exited normally with code 0.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}
