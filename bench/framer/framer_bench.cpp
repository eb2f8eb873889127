// The framer on 1 MB of status reports, delivered in reads of different sizes: one byte at a
// time (a slow line read per byte), typical serial reads, and the whole megabyte at once.
// Reports MB/s (bytes_per_second) and packets/s.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "serial/com_data_packet.h"

namespace {

constexpr std::size_t kStreamBytes = 1 << 20;

// Status reports of about sixty bytes, with positions that vary like a moving axis.
std::string MakeStream() {
    std::string stream;
    for (int i = 0; stream.size() < kStreamBytes; ++i) {
        const int pos = 100000 + (i * 37) % 900000;
        stream += "<GET_ALL;getIn=00000;home_ok=1;Pos=" + std::to_string(pos) + ";ID=CTLSIM-1>";
    }
    stream.resize(kStreamBytes);
    return stream;
}

void BM_FrameStatusReports(benchmark::State& state) {
    static const std::string stream = MakeStream();
    const auto chunk = static_cast<std::size_t>(state.range(0));
    std::int64_t packets = 0;
    std::size_t seen = 0;
    for (auto _ : state) {
        TComDataPacket framer;
        framer.SetStartString("<");
        framer.SetStopString(">");
        framer.OnPacket = [&](TComponent*, const std::string& str) {
            ++packets;
            seen += str.size();
        };
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const std::size_t n = std::min(chunk, stream.size() - at);
            framer.DataArrived(nullptr, stream.data() + at, static_cast<std::int32_t>(n));
        }
    }
    benchmark::DoNotOptimize(seen);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stream.size()));
    state.counters["packets/s"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FrameStatusReports)
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(1024)
    ->Arg(kStreamBytes)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
