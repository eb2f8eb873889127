/*
 * Reads this process's CPU time and resident memory, the drill length from the environment and a
 * monotonic clock, and compares the station's noted writes with the tail of ctlsim's log.
 * MeasureLine fills LineFigures in stages: the write count and gaps always, and the simulator
 * figures only when the log ends with the same commands; Describe prints them.
 */
#include "drill_measures.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALVO_ASAN 1
#endif

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::int64_t ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    // The second field of statm counts resident pages; with 4096-byte pages, 1000 pages give 1000
    // * 4 = 4000 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool UnderAddressSanitizer() {
#ifdef TALVO_ASAN
    return true;
#else
    return false;
#endif
}

int DrillSeconds(int fallback) {
    const char* text = std::getenv("TALVO_DRILL_SECONDS");
    // atoi gives 0 for text that is not a number, so an unset, zero, negative or unparsable value
    // falls back.
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

std::uint64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LineFigures MeasureLine(const std::vector<LineWrite>& writes, const std::vector<LogLine>& log) {
    LineFigures f;
    f.commands = writes.size();
    f.closestMs = ClosestGapMs(writes);
    f.closestPollsMs = ClosestGapMs(writes, /*pollsOnly=*/true);
    // With fewer log lines than writes the two cannot be aligned, so sameCommands stays false and
    // the simulator figures keep their zero defaults.
    if (log.size() < writes.size()) return f;
    const size_t from = log.size() - writes.size();
    f.sameCommands =
        std::equal(writes.begin(), writes.end(), log.begin() + from,
                   [](const LineWrite& w, const LogLine& l) { return w.text == l.text; });
    if (!f.sameCommands) return f;
    // The two clocks have different origins: the lag is taken against the quickest command.
    double quickest = std::numeric_limits<double>::infinity(), slowest = -quickest;
    f.closestAtSimulatorMs = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < writes.size(); ++i) {
        // Each offset is the simulator's stamp minus the write time; offsets of 1000, 1003 and
        // 1001 ms give a lag of 3 ms, the spread between quickest and slowest.
        const double offset = static_cast<double>(log[from + i].ms) - writes[i].ms;
        quickest = std::min(quickest, offset);
        slowest = std::max(slowest, offset);
        if (i > 0)
            f.closestAtSimulatorMs =
                std::min(f.closestAtSimulatorMs,
                         static_cast<double>(log[from + i].ms - log[from + i - 1].ms));
    }
    f.simulatorLagMs = writes.empty() ? 0 : slowest - quickest;
    return f;
}

std::string Describe(const LineFigures& line) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "%zu commands written, closest %.1f ms, polls closest %.1f ms; at the simulator "
                  "%s, closest %.0f ms, stamped up to %.0f ms late",
                  line.commands, line.closestMs, line.closestPollsMs,
                  line.sameCommands ? "the same commands" : "OTHER COMMANDS",
                  line.closestAtSimulatorMs, line.simulatorLagMs);
    return text;
}
