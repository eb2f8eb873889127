#pragma once
// What the driver and an adapter process share: the record in shared memory where the adapter
// writes when each packet was cut and what its process has used, the tokens it writes on its
// answer pipe, and the packets both sides agree on.

#include <time.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace peers {

// Sequence numbers carried in one run; throughput runs stop sending before they run out.
inline constexpr std::uint32_t kMaxSeq = 1u << 23;

// Process figures at one moment, the meter thread's own share taken out.
struct Usage {
    std::int64_t cpuNs = 0;
    std::int64_t voluntarySwitches = 0;
    std::int64_t involuntarySwitches = 0;
};

struct SharedRecord {
    std::atomic<std::uint32_t> ackEach{0};  // driver sets it: the adapter answers every packet
    std::atomic<std::uint64_t> packets{0};
    std::atomic<std::uint64_t> duplicates{0};
    std::atomic<std::uint64_t> malformed{0};
    std::atomic<std::int64_t> hangupNs{0};
    Usage usage[2];
    // Monotonic time at which the packet with that sequence number was cut; 0 when not yet.
    std::atomic<std::int64_t> receivedNs[kMaxSeq];
};

// Tokens on the answer pipe besides packet sequence numbers.
inline constexpr std::uint32_t kTokenReady = 0xFFFFFFF0u;
inline constexpr std::uint32_t kTokenUsage = 0xFFFFFFF1u;
inline constexpr std::uint32_t kTokenHangup = 0xFFFFFFF2u;
inline constexpr std::uint32_t kTokenFailed = 0xFFFFFFF3u;

inline std::int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline constexpr std::size_t kSeqDigits = 8;
inline constexpr int kPollIntervalMs = 100;
inline constexpr std::size_t kCommandSize = 13;

// A packet of `size` bytes, '<' and '>' included, carrying `seq` in its first eight characters.
inline std::string MakePacket(std::uint32_t seq, std::size_t size) {
    static const char kFiller[] = ";Pos:1234.5;home_ok:1;in:0;id:7;speed:0;state:idle;ready:1;";
    std::string text(kSeqDigits, '0');
    for (std::size_t i = kSeqDigits; i-- > 0; seq /= 10) text[i] = char('0' + seq % 10);
    std::string inner = text + kFiller;
    inner.resize(size - 2, '.');
    return "<" + inner + ">";
}

// Sequence number at the front of a packet's text; -1 when it carries none.
inline std::int64_t PacketSeq(const std::string& text) {
    if (text.size() < kSeqDigits) return -1;
    std::int64_t seq = 0;
    for (std::size_t i = 0; i < kSeqDigits; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        seq = seq * 10 + (text[i] - '0');
    }
    return seq;
}

// The 13-byte status request an adapter writes every 100 ms in the polling phase.
inline const std::string& PollCommand() {
    static const std::string command = "GET_ALL;00001";
    return command;
}

}  // namespace peers
