// Pause(100), 50 times: how far past the 100 ms it returns, and how much processor time the
// waiting costs against a loop that spins for the same length in the same run.

#include <time.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "controller/pause.h"

namespace {

constexpr int kCalls = 50;
constexpr std::uint32_t kPauseMs = 100;

double Seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

// Busy loop that only reads the clock until `seconds` have passed.
void Spin(double seconds) {
    const double end = Seconds(CLOCK_MONOTONIC) + seconds;
    while (Seconds(CLOCK_MONOTONIC) < end) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    std::vector<double> overshootMs;
    const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall0 = Seconds(CLOCK_MONOTONIC);
    for (int i = 0; i < kCalls; ++i) {
        const double t0 = Seconds(CLOCK_MONOTONIC);
        Pause(kPauseMs);
        overshootMs.push_back((Seconds(CLOCK_MONOTONIC) - t0) * 1000 - kPauseMs);
    }
    const double pauseWall = Seconds(CLOCK_MONOTONIC) - wall0;
    const double pauseCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;

    const double cpu1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    Spin(pauseWall);
    const double spinCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu1;

    std::printf("Pause(%u) x %d\n", kPauseMs, kCalls);
    std::printf("  overshoot p50 %.3f ms, p99 %.3f ms, max %.3f ms (target p99 < 2 ms)\n",
                Percentile(overshootMs, 0.50), Percentile(overshootMs, 0.99),
                *std::max_element(overshootMs.begin(), overshootMs.end()));
    std::printf("  cpu during pauses %.4f s over %.3f s; spinning loop %.4f s over the same\n",
                pauseCpu, pauseWall, spinCpu);
    std::printf("  pause cpu / spin cpu = %.3f%% (target < 5%%)\n", 100 * pauseCpu / spinCpu);
    return 0;
}
