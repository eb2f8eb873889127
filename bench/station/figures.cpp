/*
 * Turns raw benchmark samples into printable figures: a nearest-rank percentile over a sorted
 * copy, the process's peak resident memory read from the kernel, millisecond text, and an aligned
 * table whose column widths fit the longest entry.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

double Percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    // With 200 samples and fraction 0.99, ceil(198) gives rank 198, so index 197; a fraction of 0
    // gives rank 0, which the clamp lifts to the smallest sample.
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * samples.size()));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

std::int64_t PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word != "VmHWM:") continue;
        std::int64_t kib = 0;
        status >> kib;
        return kib;
    }
    return 0;
}

void PrintTable(const std::vector<FigureRow>& rows) {
    // Starting widths match the header words, so the headers always fit.
    std::size_t what = 6, value = 5, target = 6;
    for (const auto& r : rows) {
        what = std::max(what, r.what.size());
        value = std::max(value, r.value.size());
        target = std::max(target, r.target.size());
    }
    const int w = static_cast<int>(what), v = static_cast<int>(value), t = static_cast<int>(target);
    std::printf("\n%-*s  %*s  %-*s  %s\n", w, "figure", v, "value", t, "target", "");
    for (const auto& r : rows) {
        const char* verdict = r.target.empty() ? "" : (r.met ? "ok" : "MISSED");
        std::printf("%-*s  %*s  %-*s  %s\n", w, r.what.c_str(), v, r.value.c_str(), t,
                    r.target.c_str(), verdict);
    }
}

std::string Ms(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", ms);
    return text;
}
