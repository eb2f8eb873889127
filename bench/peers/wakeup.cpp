/*
 * Times one thread wake-up through two eventfds. The main thread stamps the time and raises
 * `wake`, and the waiter, blocked in poll(), stamps its return and raises `answer`. Each sample is
 * then a single one-way wake-up, and both threads sleep between rounds. MeasureWakeup returns the
 * median in microseconds.
 */
#include "wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "figures.h"
#include "shared_record.h"

namespace peers {

namespace {

void Raise(int fd) {
    const std::uint64_t one = 1;
    (void)!write(fd, &one, sizeof one);
}

// Reading the eventfd resets its counter to zero, so the next poll blocks until the next write.
void WaitAndLower(int fd) {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, -1);
    std::uint64_t value;
    (void)!read(fd, &value, sizeof value);
}

}  // namespace

double MeasureWakeup(int count) {
    // The writer also sleeps until the waiter answers, so neither thread keeps a CPU busy.
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int answer = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::int64_t returned = 0;
    bool stop = false;
    std::thread waiter([&] {
        for (;;) {
            WaitAndLower(wake);
            returned = NowNs();
            // `stop` is read before answering, so the final round is answered before the waiter
            // returns and the main thread's last WaitAndLower does not hang.
            const bool last = stop;
            Raise(answer);
            if (last) return;
        }
    });
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        // The 3 ms pause lets the waiter settle back into poll() before each write.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        const std::int64_t written = NowNs();
        Raise(wake);
        WaitAndLower(answer);  // orders `returned` after the waiter's write of it
        samples.push_back((returned - written) / 1000.0);
    }
    stop = true;
    Raise(wake);
    WaitAndLower(answer);
    waiter.join();
    close(wake);
    close(answer);
    return Median(samples);
}

}  // namespace peers
