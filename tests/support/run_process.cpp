/*
 * Runs a program to its end in a forked child, as another user when asked. Its standard output and
 * standard error share one pipe. RunProcess reads that pipe until end of file, then reaps the
 * child and gives its exit code, or -1 when it did not exit normally.
 */
#include "support/run_process.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// argv and environment are copies owned by the child, and Pointers points into them, so they stay
// alive through execve.
[[noreturn]] void RunChild(int out, std::vector<std::string> argv,
                           std::vector<std::string> environment, std::optional<uid_t> asUser) {
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    if (asUser && !SwitchUser(*asUser)) _exit(126);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> env = Pointers(environment);
    execve(args[0], args.data(), env.data());
    _exit(127);
}

}  // namespace

bool SwitchUser(uid_t uid) {
    const passwd* entry = getpwuid(uid);
    // Supplementary groups are dropped first, and setgid comes before setuid, because once root is
    // given up the groups can no longer be changed.
    const gid_t gid = entry ? entry->pw_gid : static_cast<gid_t>(uid);
    return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, std::optional<uid_t> asUser) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        close(pipeEnds[0]);
        RunChild(pipeEnds[1], argv, environment, asUser);
    }
    close(pipeEnds[1]);
    ProcessResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0)
            result.output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
