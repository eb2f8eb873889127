// The packet framer under random settings and random chunking. The settings come first from the
// input (start and stop strings, fixed size, buffer limit, custom start and stop handlers that
// answer with positions taken from the input), then the rest arrives in chunks of random size.
//
// Checked on every arrival: the pending text stays below MaxBufferSize when one is set, and every
// byte that arrived comes out again, as a packet, a discard, or still pending.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "serial/com_data_packet.h"

namespace {

struct Tally {
    std::size_t in = 0;
    std::size_t out = 0;
};

// A handler position: mostly "no opinion" (-1), sometimes 0 ("not yet"), an index, or beyond.
std::int32_t PickPosition(FuzzedDataProvider& data, std::size_t length) {
    switch (data.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            return -1;
        case 1:
            return 0;
        case 2:
            return data.ConsumeIntegralInRange<std::int32_t>(1,
                                                             static_cast<std::int32_t>(length) + 2);
        case 3:
            return data.ConsumeIntegral<std::int32_t>();
        default:
            return -1;
    }
}

void Configure(TComDataPacket& framer, FuzzedDataProvider& data) {
    framer.SetStartString(data.ConsumeRandomLengthString(4));
    framer.SetStopString(data.ConsumeRandomLengthString(4));
    framer.SetSize(data.ConsumeIntegralInRange<std::int32_t>(-2, 40));
    framer.SetMaxBufferSize(data.ConsumeIntegralInRange<std::int32_t>(-1, 300));
    framer.SetIncludeStrings(data.ConsumeBool());
    framer.SetCaseInsensitive(data.ConsumeBool());
    const std::uint8_t handlers = data.ConsumeIntegral<std::uint8_t>();
    if (handlers & 1) {
        framer.OnCustomStart = [&data](TComponent*, const std::string& s, std::int32_t& pos) {
            pos = PickPosition(data, s.size());
        };
    }
    if (handlers & 2) {
        framer.OnCustomStop = [&data](TComponent*, const std::string& s, std::int32_t& pos) {
            pos = PickPosition(data, s.size());
        };
    }
}

void CheckBounded(const TComDataPacket& framer) {
    const std::int32_t limit = framer.MaxBufferSize();
    if (limit > 0 && framer.PendingText().size() >= static_cast<std::size_t>(limit)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    TComDataPacket framer;
    Tally tally;
    Configure(framer, data);
    const bool raising = data.ConsumeBool();
    framer.OnPacket = [&](TComponent*, const std::string& s) {
        tally.out += s.size();
        // A handler that raises must leave the framer consistent.
        if (raising && !s.empty() && s[0] == '!') throw std::runtime_error("handler");
    };
    framer.OnDiscard = [&](TComponent*, const std::string& s) { tally.out += s.size(); };

    while (data.remaining_bytes() > 0) {
        const std::string chunk =
            data.ConsumeBytesAsString(data.ConsumeIntegralInRange<std::size_t>(0, 64));
        tally.in += chunk.size();
        try {
            framer.DataArrived(nullptr, chunk.data(), static_cast<std::int32_t>(chunk.size()));
        } catch (const std::runtime_error&) {
        }
        CheckBounded(framer);
    }
    // Without stripped delimiters nothing is lost or made up.
    if (framer.IncludeStrings() && tally.out + framer.PendingText().size() != tally.in)
        std::abort();
    framer.ResetBuffer();
    return 0;
}
