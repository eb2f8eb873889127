/*
 * Implements the adapter side that every library shares. ParseChild maps the shared record from
 * the descriptor number the driver passed and keeps the pipe numbers. StartMeter starts a detached
 * thread that answers each control byte with a usage reading in the chosen slot and a usage token.
 * PacketSink cuts bytes with a '<'...'>' framer and records each packet's arrival time under its
 * sequence number, counting malformed and repeated ones. Compare-and-swap on the record's atomics
 * lets the first hang-up report and the first arrival of each sequence win.
 */
#include "child.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace peers {

namespace {

// tv_sec scaled to nanoseconds plus tv_nsec, in 64 bits.
std::int64_t ClockNs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The whole process (threads that have ended included) less the meter thread itself, so that
// answering the driver costs the library nothing.
Usage ReadUsage() {
    rusage self{}, meter{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_THREAD, &meter);
    Usage u;
    // The meter's own time is read first, so the difference never goes below the truth.
    const std::int64_t meterNs = ClockNs(CLOCK_THREAD_CPUTIME_ID);
    u.cpuNs = ClockNs(CLOCK_PROCESS_CPUTIME_ID) - meterNs;
    // The switch counts leave out the meter thread's own, as the CPU time does.
    u.voluntarySwitches = self.ru_nvcsw - meter.ru_nvcsw;
    u.involuntarySwitches = self.ru_nivcsw - meter.ru_nivcsw;
    return u;
}

}  // namespace

bool ParseChild(int argc, char** argv, ChildContext& context) {
    if (argc != 7) return false;
    context.library = argv[1];
    context.mode = std::string(argv[2]) == "poll" ? Mode::Poll : Mode::Listen;
    context.path = argv[3];
    const int sharedFd = std::atoi(argv[4]);
    void* map =
        mmap(nullptr, sizeof(SharedRecord), PROT_READ | PROT_WRITE, MAP_SHARED, sharedFd, 0);
    if (map == MAP_FAILED) return false;
    // The mapping outlives its descriptor, so the child keeps no extra descriptor open.
    close(sharedFd);
    context.shared = static_cast<SharedRecord*>(map);
    context.controlFd = std::atoi(argv[5]);
    context.answerFd = std::atoi(argv[6]);
    return true;
}

void StartMeter(const ChildContext& context) {
    // Captures the context by reference, so it must outlive the thread; the loop ends when the
    // control pipe closes and read returns 0.
    std::thread([&context] {
        char slot;
        while (read(context.controlFd, &slot, 1) == 1) {
            // Any byte other than '1' selects slot 0.
            context.shared->usage[slot == '1' ? 1 : 0] = ReadUsage();
            SendToken(context, kTokenUsage);
        }
    }).detach();
}

void SendToken(const ChildContext& context, std::uint32_t token) {
    (void)!write(context.answerFd, &token, sizeof token);
}

void ReportReady(const ChildContext& context) {
    SendToken(context, kTokenReady);
}

void ReportHangup(const ChildContext& context) {
    // Only the first caller finds zero and stores its time, so a library that reports the loss
    // from several paths sends one hang-up token and keeps the earliest time.
    std::int64_t expected = 0;
    if (context.shared->hangupNs.compare_exchange_strong(expected, NowNs()))
        SendToken(context, kTokenHangup);
}

PacketSink::PacketSink(const ChildContext& context) : context_(context) {
    framer_.SetStartString("<");
    framer_.SetStopString(">");
    framer_.OnPacket = [this](TComponent*, const std::string& text) { Record(text); };
}

void PacketSink::Feed(const char* bytes, std::size_t count) {
    framer_.DataArrived(nullptr, bytes, static_cast<std::int32_t>(count));
}

// The time is taken as soon as the framer emits the packet, before any check, so latency ends at
// framing.
void PacketSink::Record(const std::string& text) {
    const std::int64_t now = NowNs();
    SharedRecord& shared = *context_.shared;
    const std::int64_t seq = PacketSeq(text);
    if (seq < 0 || seq >= std::int64_t(kMaxSeq)) {
        shared.malformed.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::int64_t none = 0;
    // The first arrival keeps its time; a repeat leaves it and counts as a duplicate, yet still
    // adds to packets below.
    if (!shared.receivedNs[seq].compare_exchange_strong(none, now, std::memory_order_relaxed))
        shared.duplicates.fetch_add(1, std::memory_order_relaxed);
    // Release ordering publishes the arrival time stored above no later than the count the driver
    // polls.
    shared.packets.fetch_add(1, std::memory_order_release);
    // In back-to-back latency runs the driver waits for this ack, carrying the sequence as its
    // token, before it sends the next packet.
    if (shared.ackEach.load(std::memory_order_relaxed)) SendToken(context_, std::uint32_t(seq));
}

}  // namespace peers
