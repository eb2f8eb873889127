// Speed of the serial port against the bare system calls, on pseudo-terminals, in one run:
//   write of a 13-byte command and read of 64 waiting bytes (median per call);
//   latency from a 60-byte report written on the master to its delivery on the main thread
//   (p50/p99, one report in flight, 10 ms apart, after a warm-up), against a thread blocked in
//   poll() that reads and cuts the same reports;
//   CPU of an open idle port, without and with the event thread;
//   a vanished device: time until the port notices, CPU in the following second.
// Usage: serial_bench [idle-seconds (default 10)]

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "serial/com_port.h"
#include "serial/com_thread.h"
#include "support/pty_pair.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

// User plus system time of the whole process, so the port's event thread counts too.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Reads exactly `count` bytes from `fd`, waiting up to a second in poll() whenever nothing is
// ready, and loops until all have arrived.
void Drain(int fd, size_t count) {
    char buffer[256];
    size_t got = 0;
    while (got < count) {
        ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got));
        if (n > 0)
            got += static_cast<size_t>(n);
        else {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 1000);
        }
    }
}

// Raw mode, so the line discipline neither echoes nor edits the bytes. O_NOCTTY keeps the pty from
// becoming the controlling terminal.
int OpenRaw(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Sleeps in 1 ms polls until at least `count` bytes wait on `fd`, so the read timed after it never
// blocks. It also stops if FIONREAD fails.
void WaitBytes(int fd, int count) {
    int n = 0;
    while (ioctl(fd, FIONREAD, &n) == 0 && n < count) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 1);
    }
}

const std::string kCommand = "setPos1234567";  // 13 bytes
const std::string kReport = "<Pos:1234.5;home_ok:1;in:0;id:7;speed:0;state:idle;abcdefg>";

// Measures bare system calls on a raw descriptor first, then TComPort on the same pty. Only the
// call itself sits between the timestamps: each written command is drained on the master, so the
// queue never fills, and reads start only once 64 bytes wait.
void WriteAndRead(int iterations) {
    PtyPair pty;
    std::vector<double> bareWrite, ourWrite, bareRead, bareReadCount, ourRead;
    char buffer[64];
    const std::string waiting(64, 'r');
    {
        int fd = OpenRaw(pty.Path());
        for (int i = 0; i < iterations; ++i) {
            auto t0 = Clock::now();
            (void)!write(fd, kCommand.data(), kCommand.size());
            bareWrite.push_back(Micros(Clock::now() - t0));
            Drain(pty.Master(), kCommand.size());
            pty.Write(waiting);
            WaitBytes(fd, 64);
            t0 = Clock::now();
            (void)!read(fd, buffer, 64);
            bareRead.push_back(Micros(Clock::now() - t0));
            pty.Write(waiting);
            WaitBytes(fd, 64);
            // ReadBytes also asks what still waits afterwards (to tell the links the queue ran
            // empty): the bare form of that is read plus FIONREAD.
            t0 = Clock::now();
            int left = 0;
            (void)!read(fd, buffer, 64);
            ioctl(fd, FIONREAD, &left);
            bareReadCount.push_back(Micros(Clock::now() - t0));
        }
        close(fd);
    }
    TComPort port;
    port.SetPort(pty.Path());
    // Opened with no events, so no event thread runs. The loop below polls ReceivedCount until the
    // bytes are visible.
    port.SetEvents({});
    port.OpenPort();
    for (int i = 0; i < iterations; ++i) {
        auto t0 = Clock::now();
        port.WriteText(kCommand);
        ourWrite.push_back(Micros(Clock::now() - t0));
        Drain(pty.Master(), kCommand.size());
        pty.Write(waiting);
        while (port.ReceivedCount() < 64) {
            // With no events requested, this poll waits out its 1 ms timeout unless the master
            // reports an error or hang-up, so it serves as a short sleep.
            pollfd p{pty.Master(), 0, 0};
            poll(&p, 1, 1);
        }
        t0 = Clock::now();
        port.ReadBytes(buffer, 64);
        ourRead.push_back(Micros(Clock::now() - t0));
    }
    std::printf("write 13 bytes   median: bare %.2f us, WriteText %.2f us (%.2fx)\n",
                Percentile(bareWrite, 0.5), Percentile(ourWrite, 0.5),
                Percentile(ourWrite, 0.5) / Percentile(bareWrite, 0.5));
    std::printf(
        "read 64 waiting  median: bare read %.2f us, read+FIONREAD %.2f us, ReadBytes %.2f us "
        "(%.2fx / %.2fx)\n",
        Percentile(bareRead, 0.5), Percentile(bareReadCount, 0.5), Percentile(ourRead, 0.5),
        Percentile(ourRead, 0.5) / Percentile(bareRead, 0.5),
        Percentile(ourRead, 0.5) / Percentile(bareReadCount, 0.5));
}

// A thread blocked in poll() on the slave, reading and cutting reports at '>'.
std::vector<double> FloorLatency(PtyPair& pty, int count) {
    int fd = OpenRaw(pty.Path());
    std::atomic<Clock::rep> sent{0};
    std::atomic<int> done{0};
    std::vector<double> samples;
    // The reader appends whatever arrives and cuts at each '>'. Each cut records the time since
    // `sent`, and `done` lets the writer proceed.
    std::thread reader([&] {
        std::string pending;
        char buffer[256];
        while (done.load() < count) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 1000);
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) continue;
            pending.append(buffer, static_cast<size_t>(n));
            size_t end;
            while ((end = pending.find('>')) != std::string::npos) {
                size_t start = pending.find('<');
                std::string packet = pending.substr(start + 1, end - start - 1);
                pending.erase(0, end + 1);
                samples.push_back(
                    Micros(Clock::now().time_since_epoch() - Clock::duration(sent.load())));
                done.fetch_add(1);
                (void)packet;
            }
        }
    });
    for (int i = 0; i < count; ++i) {
        // The send time is stored as a tick count in an atomic so the reader thread reads it
        // without a race.
        sent = Clock::now().time_since_epoch().count();
        pty.Write(kReport);
        while (done.load() <= i) std::this_thread::sleep_for(std::chrono::microseconds(50));
        // Only one report is ever in flight, because the writer waits for `done` to pass `i`
        // before this 10 ms gap.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    close(fd);
    return samples;
}

// The link's handler runs on the main thread while `loop` runs. It keeps partial reports in
// `pending`, records a sample at each '>', and quits the loop. The 10 ms gap also runs in an event
// loop, so the port's events keep being dispatched between reports.
std::vector<double> PortLatency(TComPort& port, PtyPair& pty, int count) {
    std::vector<double> samples;
    std::string pending;
    Clock::time_point sent;
    QEventLoop loop;
    TComLink link;
    link.RxBytesHandler = [&](TComponent*, const char* b, std::int32_t n) {
        pending.append(b, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('>')) != std::string::npos) {
            pending.erase(0, end + 1);
            samples.push_back(Micros(Clock::now() - sent));
            loop.quit();
        }
    };
    port.AttachLink(&link);
    for (int i = 0; i < count; ++i) {
        sent = Clock::now();
        pty.Write(kReport);
        loop.exec();
        QEventLoop pause;
        QTimer::singleShot(10, &pause, &QEventLoop::quit);
        pause.exec();
    }
    port.DetachLink(&link);
    return samples;
}

// Runs the Qt event loop for the whole period, so the port's timers and events cost what they
// would in use. The result is a percentage of one core: 0.01 s of CPU over 10 s gives 0.1%.
double IdleCpuPercent(double seconds) {
    double before = CpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (CpuSeconds() - before) / seconds * 100.0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    WriteAndRead(2000);

    PtyPair pty;
    const int warmup = 50, count = 500;
    // The floor is taken first, on the same pty, before the port opens. The first `warmup` samples
    // of both runs are dropped.
    auto floor = FloorLatency(pty, warmup + count);
    floor.erase(floor.begin(), floor.begin() + warmup);
    TComPort port;
    port.SetPort(pty.Path());
    port.SetTriggersOnRxChar(false);
    port.SetEvents({});
    port.OpenPort();
    std::printf("idle open port, no event thread, %.0f s: %.4f%% of a core\n", idleSeconds,
                IdleCpuPercent(idleSeconds));
    port.ClosePort();
    // Reopening with every event starts the event thread used by the latency run and the second
    // idle figure.
    port.SetEvents(kAllComEvents);
    port.OpenPort();
    auto ours = PortLatency(port, pty, warmup + count);
    ours.erase(ours.begin(), ours.begin() + warmup);
    std::printf(
        "60-byte report to the main thread: floor p50 %.1f us p99 %.1f us; port p50 %.1f us "
        "(%.2fx) p99 %.1f us (%.2fx)\n",
        Percentile(floor, 0.5), Percentile(floor, 0.99), Percentile(ours, 0.5),
        Percentile(ours, 0.5) / Percentile(floor, 0.5), Percentile(ours, 0.99),
        Percentile(ours, 0.99) / Percentile(floor, 0.99));
    std::printf("idle open port, all ten events, %.0f s: %.4f%% of a core\n", idleSeconds,
                IdleCpuPercent(idleSeconds));

    // Closing the master hangs up the slave. The wait checks every 100 µs whether the event thread
    // has finished, so the time is resolved to about that step.
    auto closed = Clock::now();
    pty.CloseMaster();
    while (!port.EventThread()->Finished())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    double noticed = Micros(Clock::now() - closed);
    // The second after the hang-up shows whether the closed-down port still uses CPU.
    std::printf("master closed: event thread ended after %.0f us; next second: %.4f%% of a core\n",
                noticed, IdleCpuPercent(1.0));
    port.ClosePort();
    return 0;
}
