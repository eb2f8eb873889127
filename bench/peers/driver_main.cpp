// Our serial port and framer side by side with QSerialPort, Boost.Asio's serial_port,
// libserialport and the bare floor, on one pseudo-terminal pair; this process plays the
// controller and starts one adapter process per run. Prints one table of medians.
//
// Usage: peers_bench [--quick] [--reps N] [--count N] [--warmup N] [--cpu-seconds S]
//                    [--throughput-seconds S] [--libs a,b,...] [--phases a,b,...]
//                    [--pin-adapter CPU]
// Phases: latency, throughput, paced, idle, poll, hangup.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "adapter_process.h"
#include "figures.h"
#include "phases.h"
#include "table.h"
#include "wakeup.h"

namespace {

using namespace peers;

// Defaults for a full run; --quick lowers reps, count, warm-up and the CPU window, and pinAdapter
// -1 leaves placement to the kernel.
struct Options {
    int reps = 5;
    int count = 10000;
    int warmup = 500;
    double cpuSeconds = 30;
    double throughputSeconds = 5;
    std::vector<std::string> libraries{"ours", "ours-direct",   "qserialport",
                                       "asio", "libserialport", "floor"};
    std::vector<std::string> phases{"latency", "throughput", "paced", "idle", "poll", "hangup"};
    int pinAdapter = -1;
};

// Splits on commas only; an empty part, as in "a,,b", is kept as an empty name.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
    return parts;
}

// Every option but --quick takes the next argument as its value, so a trailing flag without one
// fails; atoi and atof read non-numbers as 0, which the final check rejects for reps and count.
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--quick") {
            o.reps = 3, o.count = 1000, o.warmup = 100, o.cpuSeconds = 10;
            continue;
        }
        if (!value) return false;
        ++i;
        if (arg == "--reps")
            o.reps = std::atoi(value);
        else if (arg == "--count")
            o.count = std::atoi(value);
        else if (arg == "--warmup")
            o.warmup = std::atoi(value);
        else if (arg == "--cpu-seconds")
            o.cpuSeconds = std::atof(value);
        else if (arg == "--throughput-seconds")
            o.throughputSeconds = std::atof(value);
        else if (arg == "--libs")
            o.libraries = Split(value);
        else if (arg == "--phases")
            o.phases = Split(value);
        else if (arg == "--pin-adapter")
            o.pinAdapter = std::atoi(value);
        else
            return false;
    }
    // Only reps and count are checked; warm-up and the time windows are taken as given.
    return o.reps > 0 && o.count > 0;
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

using Measure = std::function<Figures(const std::string& library)>;

// One phase as the driver runs it: measure gives one run's figures for a library, and columns
// names those figures in table order.
struct Phase {
    std::string name;
    Measure measure;
    std::vector<std::string> columns;
};

std::vector<std::string> LatencyColumns(const std::string& prefix) {
    return {prefix + " p50",   prefix + " p90", prefix + " p99",
            prefix + " p99.9", prefix + " max", prefix + " lost"};
}

// The measures capture pty and the options by reference, so both must outlive the returned vector.
std::vector<Phase> Phases(const Options& o, PtyPair& pty) {
    std::vector<Phase> phases;
    // Four latency phases share the name latency, for 60- and 13-byte packets each at 10 ms
    // spacing and back to back, e.g. prefix "13B b2b"; --phases latency selects all four.
    for (std::size_t size : {60, 13})
        for (int spacing : {10, 0}) {
            const std::string prefix = std::to_string(size) + "B " + (spacing ? "10ms" : "b2b");
            // Captured by value, since each loop turn makes a new plan.
            const LatencyPlan plan{size, spacing, o.warmup, o.count};
            phases.push_back({"latency",
                              [&pty, plan, prefix](const std::string& lib) {
                                  return MeasureLatency(lib, pty, plan, prefix);
                              },
                              LatencyColumns(prefix)});
        }
    phases.push_back(
        {"throughput",
         [&](const std::string& lib) { return MeasureThroughput(lib, pty, o.throughputSeconds); },
         {"tput pkt/s", "tput MB/s", "tput lost"}});
    phases.push_back(
        {"paced",
         [&](const std::string& lib) { return MeasurePaced(lib, pty, o.throughputSeconds, 192); },
         {"paced pkt/s", "paced lost", "paced CPU %"}});
    phases.push_back(
        {"idle",
         [&](const std::string& lib) { return MeasureCpu(lib, pty, o.cpuSeconds, false, "idle"); },
         {"idle CPU ms", "idle vol cs"}});
    phases.push_back(
        {"poll",
         [&](const std::string& lib) { return MeasureCpu(lib, pty, o.cpuSeconds, true, "poll"); },
         {"poll CPU ms", "poll vol cs", "poll replies"}});
    // Hang-up builds its own pseudo-terminal, so it takes no pty.
    phases.push_back({"hangup",
                      [](const std::string& lib) { return MeasureHangup(lib); },
                      {"hang-up ms", "after hang-up CPU ms"}});
    return phases;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s [--quick] [--reps N] [--count N] [--warmup N] "
                     "[--cpu-seconds S] [--throughput-seconds S] [--libs a,b] "
                     "[--phases latency,throughput,paced,idle,poll,hangup] [--pin-adapter CPU]\n",
                     argv[0]);
        return 2;
    }
    // Set before any adapter starts, since Start applies the affinity to each child it forks.
    AdapterProcess::PinTo(o.pinAdapter);
    PtyPair pty;
    if (!pty.Ok()) {
        std::perror("pseudo-terminal");
        return 1;
    }
    // Seeded from random_device, so the library order differs between invocations.
    std::mt19937 shuffle(std::random_device{}());
    Results results;
    std::vector<std::string> columns;
    auto phases = Phases(o, pty);
    // Columns follow the phase list's order, not the order given to --phases.
    for (const auto& phase : phases)
        if (Has(o.phases, phase.name))
            columns.insert(columns.end(), phase.columns.begin(), phase.columns.end());
    std::vector<double> wakeups;
    for (int rep = 0; rep < o.reps; ++rep) {
        // One wakeup measurement per repetition, with at most 1000 samples; the median across
        // repetitions goes to the short table.
        wakeups.push_back(MeasureWakeup(std::min(o.count, 1000)));
        for (const auto& phase : phases) {
            if (!Has(o.phases, phase.name)) continue;
            auto order = o.libraries;
            // A fresh order for every phase and repetition spreads warm-up effects and drift over
            // all libraries.
            std::shuffle(order.begin(), order.end(), shuffle);
            for (const auto& lib : order) {
                std::fprintf(stderr, "round %d/%d %-10s %-13s\r", rep + 1, o.reps,
                             phase.columns.front().c_str(), lib.c_str());
                const Figures figures = phase.measure(lib);
                // An empty result still goes to Add, which adds nothing, so a library whose every
                // run failed shows NaN.
                if (figures.empty())
                    std::fprintf(stderr, "\n%s could not open the device\n", lib.c_str());
                results.Add(lib, figures);
            }
        }
    }
    std::fprintf(stderr, "\n");
    std::cout << "Machine: " << MachineLine() << "\n";
    std::cout << "Runs: " << o.reps
              << " per library in shuffled order, medians shown; latency N = " << o.count
              << " after " << o.warmup << " warm-up, CPU windows " << o.cpuSeconds
              << " s, throughput " << o.throughputSeconds
              << " s. Latency in µs; (×) = library / ours.\n";
    if (o.pinAdapter >= 0)
        std::cout << "Every adapter's threads pinned to CPU " << o.pinAdapter << ".\n";
    std::cout << "\n";
    // Both tables list libraries in the order given to --libs, not the shuffled order.
    PrintShortTable(std::cout, results, o.libraries, Median(wakeups));
    std::cout << "\nAll figures:\n\n";
    PrintTable(std::cout, results, o.libraries, columns);
    return 0;
}
