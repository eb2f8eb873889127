/*
 * Starts a private Xvfb for the test process and waits until it reports its display number through
 * a pipe, then points DISPLAY and QT_QPA_PLATFORM at it. The constructor blocks for up to 20
 * seconds and throws when no number arrives, and the destructor stops the server and waits for it
 * to exit.
 */
#include "support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

// Xvfb gets the pipe's write end through -displayfd and writes its display number there, which
// avoids having to guess a free display.
XServer::XServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    // Child: stderr goes to /dev/null so the server's output stays out of the test log; if exec
    // fails, exit code 127 closes the pipe with no number written.
    if (pid_ == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent drops its write end so that read returns 0 once the child exits; otherwise a dead
    // Xvfb would only be noticed at the deadline.
    close(fds[1]);
    // Xvfb writes its display number and a line break once it is ready for clients; a loaded
    // machine may hand the line over in pieces.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // A 200 ms poll lets the loop recheck the deadline even when no data arrives.
        if (poll(&p, 1, 200) <= 0) continue;
        char piece[16];
        const ssize_t n = read(fds[0], piece, sizeof piece);
        // End of file or an error stops reading; the number check below then reports the failure.
        if (n <= 0) break;
        number.append(piece, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    // Keeps only the text before the line break: "1\n" becomes "1", and DISPLAY becomes ":1".
    number = number.substr(0, number.find('\n'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("Xvfb did not start");
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
}

XServer::~XServer() {
    // A failed fork leaves pid_ at -1, so there is no process to stop.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Waiting reaps the child so that no zombie remains and the display is released before the
    // next server starts.
    waitpid(pid_, nullptr, 0);
}
