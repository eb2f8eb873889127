// The program as an operator starts it: talvo in a folder with MV.GDB, the controller simulator
// on the line, ended by a stop signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/station_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class ProgramTest : public StationTest {
  protected:
    // The station process, killed at the end of the test whatever happened.
    struct Running {
        pid_t pid;
        ~Running() {
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    };
    pid_t Start() {
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.File(".").c_str()) != 0) _exit(126);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            execl(TALVO_PATH, TALVO_PATH, nullptr);
            _exit(127);
        }
        return pid;
    }
    // Waits for the process's end; -1 when it did not end within `seconds`.
    static int WaitExit(pid_t pid, int seconds) {
        auto end = Clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (Clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    size_t Polls() {
        size_t n = 0;
        for (const auto& l : Line()) n += l.text == "GET_ALL";
        return n;
    }
};

TEST_F(ProgramTest, StopSignalClosesTheStationPromptlyAndThePollStops) {
    StartSimulator();
    MakeDatabase();
    for (int signal : {SIGTERM, SIGINT}) {
        size_t before = Polls();
        Running station{Start()};
        pid_t pid = station.pid;
        ASSERT_TRUE(WaitUntil([&] { return Polls() >= before + 3; }, 10000))
            << "the station never polled";
        kill(pid, signal);
        int status = WaitExit(pid, 5);
        station.pid = -1;
        ASSERT_NE(status, -1) << "still running 5 s after signal " << signal;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // Nothing polls once it has gone.
        size_t polls = Polls();
        Serve(300);
        EXPECT_EQ(Polls(), polls);
    }
}

}  // namespace
