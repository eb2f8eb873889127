/*
 * Runs each measurement phase against one adapter process on the pseudo-terminal. Every phase
 * flushes the terminal, starts an adapter and returns empty figures if it is not ready. It then
 * writes framed packets from the master side and reads results from the shared record: arrival
 * times by sequence, packet counts and usage readings taken through the meter. Each adapter ends
 * when its AdapterProcess goes out of scope at the end of the function.
 */
#include "phases.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "adapter_process.h"

namespace peers {

namespace {

// Absolute deadline on the monotonic clock, so an interrupted sleep resumes toward the same
// instant and sends scheduled from a fixed start do not drift.
void SleepUntil(std::int64_t ns) {
    timespec t{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

void SleepMs(int ms) {
    SleepUntil(NowNs() + std::int64_t(ms) * 1000000);
}

// Leftovers of the previous adapter, both ways, must not reach the next one.
void Flush(PtyPair& pty) {
    // tcflush drops what is queued, then the read loop drains what is left until a read returns
    // nothing or fails.
    tcflush(pty.Master(), TCIOFLUSH);
    char buffer[4096];
    while (read(pty.Master(), buffer, sizeof buffer) > 0) {
    }
}

// Waits until the adapter has cut `total` packets or has made no progress for a second.
void WaitAll(SharedRecord& shared, std::uint64_t total) {
    // A second without any new packet ends the wait, so lost packets cost at most one second after
    // the last arrival.
    std::uint64_t seen = shared.packets.load();
    std::int64_t lastProgress = NowNs();
    while (seen < total && NowNs() - lastProgress < 1000000000) {
        SleepMs(1);
        const std::uint64_t now = shared.packets.load();
        if (now != seen) lastProgress = NowNs();
        seen = now;
    }
}

// Counts sequences with a nonzero arrival time, so duplicates count once; when last is given it
// also raises it to the latest arrival.
std::uint64_t Distinct(SharedRecord& shared, std::uint32_t total, std::int64_t* last) {
    std::uint64_t found = 0;
    for (std::uint32_t i = 0; i < total; ++i) {
        const std::int64_t t = shared.receivedNs[i].load(std::memory_order_relaxed);
        if (!t) continue;
        ++found;
        if (last && t > *last) *last = t;
    }
    return found;
}

// Writes seq as kSeqDigits decimal digits right after the start byte, zero-padded, most
// significant first; with five digits, 42 becomes 00042.
void SetSeq(char* packet, std::uint32_t seq) {
    for (std::size_t i = kSeqDigits; i-- > 0; seq /= 10) packet[1 + i] = char('0' + seq % 10);
}

double Ms(std::int64_t ns) {
    return double(ns) / 1e6;
}

}  // namespace

Figures MeasureLatency(const std::string& library, PtyPair& pty, const LatencyPlan& plan,
                       const std::string& prefix) {
    Flush(pty);
    AdapterProcess child(library, pty.Path(), false);
    if (!child.Ready()) return {};
    SharedRecord& shared = child.Shared();
    // Back to back, each packet waits for the ack of its own sequence, so sends never overlap;
    // with spacing, sends follow a fixed schedule beginning 10 ms from now.
    const bool backToBack = plan.spacingMs == 0;
    // Set before the first write, so the adapter acks from packet 0 on.
    shared.ackEach = backToBack ? 1 : 0;
    const int total = plan.warmup + plan.count;
    std::vector<std::string> packets(total);
    // Packets are built before timing starts, so building costs nothing on the measured path.
    for (int i = 0; i < total; ++i) packets[i] = MakePacket(std::uint32_t(i), plan.packetSize);
    std::vector<std::int64_t> sent(total);
    const std::int64_t start = NowNs() + 10000000;
    for (int i = 0; i < total; ++i) {
        if (!backToBack) SleepUntil(start + std::int64_t(i) * plan.spacingMs * 1000000);
        // Taken just before the write; latency is arrival minus this, in microseconds.
        sent[i] = NowNs();
        pty.Write(packets[i]);
        if (backToBack)
            child.WaitToken([i](std::uint32_t t) { return t == std::uint32_t(i); }, 2000);
    }
    WaitAll(shared, std::uint64_t(total));
    std::vector<double> micros;
    // Warm-up packets are sent but not counted; a counted packet with no arrival time adds to
    // lost.
    for (int i = plan.warmup; i < total; ++i)
        if (const std::int64_t t = shared.receivedNs[i].load())
            micros.push_back((t - sent[i]) / 1e3);
    return {{prefix + " p50", Percentile(micros, 0.50)},
            {prefix + " p90", Percentile(micros, 0.90)},
            {prefix + " p99", Percentile(micros, 0.99)},
            {prefix + " p99.9", Percentile(micros, 0.999)},
            {prefix + " max", Percentile(micros, 1.0)},
            {prefix + " lost", double(plan.count) - double(micros.size())}};
}

// Sends 60-byte packets in batches of 64, renumbering one buffer in place, until the window ends
// or the next batch would pass kMaxSeq.
Figures MeasureThroughput(const std::string& library, PtyPair& pty, double seconds) {
    Flush(pty);
    AdapterProcess child(library, pty.Path(), false);
    if (!child.Ready()) return {};
    constexpr std::uint32_t kBatch = 64;
    constexpr std::size_t kSize = 60;
    std::string batch;
    for (std::uint32_t i = 0; i < kBatch; ++i) batch += MakePacket(0, kSize);
    const std::int64_t start = NowNs(), end = start + std::int64_t(seconds * 1e9);
    std::uint32_t seq = 0;
    while (NowNs() < end && seq + kBatch < kMaxSeq) {
        for (std::uint32_t i = 0; i < kBatch; ++i) SetSeq(&batch[i * kSize], seq + i);
        pty.Write(batch);
        seq += kBatch;
    }
    WaitAll(child.Shared(), seq);
    std::int64_t last = start;
    const double got = double(Distinct(child.Shared(), seq, &last));
    // The rate uses the span from start to the last arrival, not to the end of sending; e.g. 64000
    // packets with the last seen 2 s after start gives 32000 pkt/s.
    const double perSecond = got / (double(last - start) / 1e9);
    return {{"tput pkt/s", perSecond},
            {"tput MB/s", perSecond * kSize / 1e6},
            {"tput lost", double(seq) - got}};
}

Figures MeasurePaced(const std::string& library, PtyPair& pty, double seconds, double rate) {
    Flush(pty);
    AdapterProcess child(library, pty.Path(), false);
    if (!child.Ready()) return {};
    // e.g. 5 s at 192 per second gives 960 packets.
    const auto total = std::uint32_t(seconds * rate);
    const Usage before = child.ReadUsage(0);
    const std::int64_t start = NowNs();
    for (std::uint32_t i = 0; i < total; ++i) {
        // Each send time counts from start, so one late wake-up does not delay later packets.
        SleepUntil(start + std::int64_t(double(i) * 1e9 / rate));
        pty.Write(MakePacket(i, 60));
    }
    WaitAll(child.Shared(), total);
    const Usage after = child.ReadUsage(1);
    const double elapsed = double(NowNs() - start) / 1e9;
    const double got = double(Distinct(child.Shared(), total, nullptr));
    // The rate divides by the planned window, while CPU % divides by the real elapsed time, which
    // includes the wait for the last packet.
    return {{"paced pkt/s", got / seconds},
            {"paced lost", double(total) - got},
            {"paced CPU %", double(after.cpuNs - before.cpuNs) / 1e9 / elapsed * 100}};
}

// Listen mode just sleeps through the window; poll mode plays the device and answers each whole
// command the adapter writes with one 60-byte reply.
Figures MeasureCpu(const std::string& library, PtyPair& pty, double seconds, bool poll,
                   const std::string& prefix) {
    Flush(pty);
    AdapterProcess child(library, pty.Path(), poll);
    if (!child.Ready()) return {};
    const Usage before = child.ReadUsage(0);
    const std::int64_t end = NowNs() + std::int64_t(seconds * 1e9);
    std::uint32_t replies = 0;
    std::size_t pending = 0;
    char buffer[4096];
    while (NowNs() < end) {
        if (!poll) {
            SleepUntil(end);
            break;
        }
        pollfd p{pty.Master(), POLLIN, 0};
        ::poll(&p, 1, int((end - NowNs()) / 1000000) + 1);
        const ssize_t n = read(pty.Master(), buffer, sizeof buffer);
        if (n > 0) pending += std::size_t(n);
        // Counts bytes rather than reads, so a command split across two reads still gets one reply
        // and a partial one waits.
        for (; pending >= kCommandSize; pending -= kCommandSize)
            pty.Write(MakePacket(replies++, 60));
    }
    const Usage after = child.ReadUsage(1);
    return {{prefix + " CPU ms", Ms(after.cpuNs - before.cpuNs)},
            {prefix + " vol cs", double(after.voluntarySwitches - before.voluntarySwitches)},
            {prefix + " replies", double(child.Shared().packets.load())}};
}

// Closes the master of its own pseudo-terminal, leaving the shared one to other phases. The
// hang-up time is the adapter's first report minus the close time, NaN without a report within 3
// s, and the next second of CPU shows whether the library keeps working after losing the device.
Figures MeasureHangup(const std::string& library) {
    PtyPair pty;
    AdapterProcess child(library, pty.Path(), false);
    if (!child.Ready()) return {};
    const std::int64_t closed = NowNs();
    pty.CloseMaster();
    std::int64_t noticed = 0;
    if (child.WaitToken([](std::uint32_t t) { return t == kTokenHangup; }, 3000))
        noticed = child.Shared().hangupNs.load();
    const Usage before = child.ReadUsage(0);
    SleepMs(1000);
    const Usage after = child.ReadUsage(1);
    return {{"hang-up ms", noticed ? Ms(noticed - closed) : NAN},
            {"after hang-up CPU ms", Ms(after.cpuNs - before.cpuNs)}};
}

}  // namespace peers
