/*
 * Drives the serial framer through its public setters and its DataArrived entry, collecting packet
 * and discard callbacks into one ordered list and checking that list, the pending text and the
 * inside-packet flag after each run. Most tests build a Harness from a Settings value, feed
 * chunks, then compare; a split test replays every possible cutting of a stream into reads and
 * expects identical output. Further tests cover handlers that re-enter the framer, buffer-limit
 * overflow, exceptions from handlers, custom start and stop hooks, setting changes, and how the
 * framer attaches to and leaves a port.
 */
#include "serial/com_data_packet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serial/com_port.h"

namespace {

using namespace std::string_literals;
using Events = std::vector<std::string>;

// Framing settings a Harness applies in order; a zero size and a zero maxBuffer are passed through
// unchanged, so each case picks its own framing rule and limit.
struct Settings {
    std::string start{};
    std::string stop{};
    std::int32_t size = 0;
    bool include = false;
    bool caseInsensitive = false;
    std::int32_t maxBuffer = 1024;
};

// A framer whose handlers write "P:<packet>" and "D:<discarded>" into one list, so that a run
// is checked as a whole, order included.
struct Harness {
    TComDataPacket framer;
    Events events;

    explicit Harness(const Settings& s = {}) {
        framer.SetStartString(s.start);
        framer.SetStopString(s.stop);
        framer.SetSize(s.size);
        framer.SetIncludeStrings(s.include);
        framer.SetCaseInsensitive(s.caseInsensitive);
        framer.SetMaxBufferSize(s.maxBuffer);
        // Each handler also checks that the framer passes itself as sender, so a wrong sender
        // shows up as a failure in every test using the harness.
        framer.OnPacket = [this](TComponent* sender, const std::string& str) {
            EXPECT_EQ(sender, &framer);
            events.push_back("P:" + str);
        };
        framer.OnDiscard = [this](TComponent* sender, const std::string& str) {
            EXPECT_EQ(sender, &framer);
            events.push_back("D:" + str);
        };
    }

    // Hands a chunk to the framer as one read; a null sender is enough for these tests.
    void Feed(std::string_view chunk) {
        framer.DataArrived(nullptr, chunk.data(), static_cast<std::int32_t>(chunk.size()));
    }
};

// Calls `fn` with every way of cutting `text` into consecutive non-empty chunks.
void ForEachSplit(std::string_view text,
                  const std::function<void(const std::vector<std::string_view>&)>& fn) {
    // Bit i of mask set means a cut after byte i, so a text of n bytes yields 2^(n-1) splits. For
    // "abc" the masks 0..3 give [abc], [a][bc], [ab][c] and [a][b][c].
    const std::size_t cuts = text.size() - 1;
    for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << cuts); ++mask) {
        std::vector<std::string_view> chunks;
        std::size_t from = 0;
        for (std::size_t i = 0; i < cuts; ++i) {
            if (mask & (std::uint64_t{1} << i)) {
                chunks.push_back(text.substr(from, i + 1 - from));
                from = i + 1;
            }
        }
        // The last chunk runs from the final cut to the end, so no chunk is ever empty.
        chunks.push_back(text.substr(from));
        fn(chunks);
    }
}

// Renders chunks as "[xy<][abc>]" for the trace of a failing split.
std::string Describe(const std::vector<std::string_view>& chunks) {
    std::string out;
    for (auto c : chunks) out += "[" + std::string(c) + "]";
    return out;
}

TEST(ComDataPacket, WorkedExampleStepByStep) {
    Harness h({.start = "<", .stop = ">"});

    // Text before the first start string is reported as a discard once the start is found; "<ab"
    // stays pending and the framer counts as inside a packet.
    h.Feed("xy<ab");
    EXPECT_EQ(h.events, (Events{"D:xy"}));
    EXPECT_EQ(h.framer.PendingText(), "<ab");
    EXPECT_TRUE(h.framer.InsidePacket());

    // The stop completes the packet; with delimiters not included only "abc" is delivered.
    h.Feed("c>");
    EXPECT_EQ(h.events, (Events{"D:xy", "P:abc"}));
    EXPECT_EQ(h.framer.PendingText(), "");
    EXPECT_FALSE(h.framer.InsidePacket());

    // "z" goes as a discard and "<d>" as a packet within one read; the trailing "e" has no start,
    // so it waits and the framer is not inside a packet.
    h.Feed("z<d>e");
    EXPECT_EQ(h.events, (Events{"D:xy", "P:abc", "D:z", "P:d"}));
    EXPECT_EQ(h.framer.PendingText(), "e");
    EXPECT_FALSE(h.framer.InsidePacket());
}

// However the line cuts the bytes into reads, the same packets and discards come out.
struct SplitCase {
    const char* name;
    Settings settings;
    std::string stream;
    Events events;
    std::string pending;
    bool inside;
};

// Each case runs 2^(n-1) times for an n-byte stream, e.g. 2048 times for the 12-byte worked
// example, each time on a fresh Harness.
TEST(ComDataPacket, SameResultForEverySplitOfTheStream) {
    const SplitCase cases[] = {
        {"worked example",
         {.start = "<", .stop = ">"},
         "xy<abc>z<d>e",
         {"D:xy", "P:abc", "D:z", "P:d"},
         "e",
         false},
        {"two-byte delimiters, case folded",
         {.start = "ab", .stop = "yz", .caseInsensitive = true},
         "xxAB1Yzq aB2yZ",
         {"D:xx", "P:1", "D:q ", "P:2"},
         "",
         false},
        {"NUL bytes in and around packets",
         {.start = "\x02", .stop = "\x03"},
         "\0\x02"
         "a\0b\x03\x02\x03\x02z"s,
         {"D:\0"s, "P:a\0b"s, "P:"},
         "\x02z",
         true},
        {"fixed size without start", {.size = 3}, "abcdefg", {"P:abc", "P:def"}, "g", true},
    };
    // The two-byte case checks that a delimiter split between reads, such as "a" then "B", is
    // still matched. The NUL case ends with "\x02z" pending and inside true, since a start has
    // been seen but no stop. The fixed-size case has no start string, so after "abc" and "def" the
    // lone "g" waits and the framer stays inside.
    for (const auto& c : cases) {
        ForEachSplit(c.stream, [&](const std::vector<std::string_view>& chunks) {
            Harness h(c.settings);
            for (auto chunk : chunks) h.Feed(chunk);
            // The trace names the case and the exact cutting, so a failure points to one split.
            SCOPED_TRACE(std::string(c.name) + " " + Describe(chunks));
            EXPECT_EQ(h.events, c.events);
            EXPECT_EQ(h.framer.PendingText(), c.pending);
            EXPECT_EQ(h.framer.InsidePacket(), c.inside);
        });
    }
}

struct FrameCase {
    const char* name;
    Settings settings;
    std::vector<std::string> chunks;
    Events events;
    std::string pending;
    bool inside;
};

// Each case starts from a fresh framer and feeds its chunks in order; the names state the rule
// each case fixes.
TEST(ComDataPacket, FramesByStartStopSizeAndCase) {
    const FrameCase cases[] = {
        {"no stop condition: each chunk is a packet as read",
         {.start = "<"},
         {"a<b", "c>"},
         {"P:a<b", "P:c>"},
         "",
         false},
        {"no start string", {.stop = ">"}, {"a>b>"}, {"P:a", "P:b"}, "", true},
        {"delimiters kept",
         {.start = "<", .stop = ">", .include = true},
         {"<a>"},
         {"P:<a>"},
         "",
         false},
        {"stop searched after the start string",
         {.start = "<", .stop = ">"},
         {"<<a>"},
         {"P:<a"},
         "",
         false},
        {"stop before any start is discarded",
         {.start = "<", .stop = ">"},
         {"a>b<c>"},
         {"D:a>b", "P:c"},
         "",
         false},
        {"empty packet", {.start = "<", .stop = ">"}, {"<>"}, {"P:"}, "", false},
        {"equal start and stop strings",
         {.start = "|", .stop = "|"},
         {"|a||b|"},
         {"P:a", "P:b"},
         "",
         false},
        {"fixed size after a start",
         {.start = "<", .size = 4},
         {"x<abcdef"},
         {"D:x", "P:abc"},
         "def",
         false},
        {"fixed size wins over the stop string",
         {.start = "<", .stop = ">", .size = 5},
         {"<a>bcd"},
         {"P:a>bc"},
         "d",
         false},
        {"a stop string also found earlier stays",
         {.start = "<", .stop = ">", .size = 5},
         {"<a>b>"},
         {"P:a>b>"},
         "",
         false},
        {"letter case ignored",
         {.start = "ab", .stop = "yz", .caseInsensitive = true},
         {"xxAB1Yz"},
         {"D:xx", "P:1"},
         "",
         false},
        {"letter case ignored, delimiters kept",
         {.start = "ab", .stop = "yz", .include = true, .caseInsensitive = true},
         {"xxAB1Yz"},
         {"D:xx", "P:AB1Yz"},
         "",
         false},
        {"letter case counts by default",
         {.start = "ab", .stop = "yz"},
         {"xxAB1Yz"},
         {},
         "xxAB1Yz",
         false},
        {"Cyrillic letters never fold",
         {.start = "\xE0", .stop = "\xFF", .caseInsensitive = true},
         {"\xC0x\xDF", "\xE0y\xFF"},
         {"D:\xC0x\xDF", "P:y"},
         "",
         false},
        {"stop string split across reads",
         {.start = "<", .stop = "\r\n"},
         {"<ab\r", "\ncd"},
         {"P:ab"},
         "cd",
         false},
        {"a tail finished by the next read, the rest of that read cut as it lies",
         {.start = "<", .stop = ">"},
         {"ab<12>c<3", "4><5>"},
         {"D:ab", "P:12", "D:c", "P:34", "P:5"},
         "",
         false},
        {"a start string split across reads, after text",
         {.start = "ab", .stop = "yz"},
         {"xxa", "b1yzq"},
         {"D:xx", "P:1"},
         "q",
         false},
        {"a fixed size reached only with the next read still wins over its stop string",
         {.start = "<", .stop = ">", .size = 5},
         {"<ab", ">cdef"},
         {"P:ab>c"},
         "def",
         false},
    };
    // Some traced results: "<<a>" gives "<a" because the stop search starts after the first "<".
    // With size 4 and start "<", "x<abcdef" gives "abc": the size counts the start string, so
    // "<abc" is the packet and "def" waits. With size 5 and stop ">", "<a>bcd" gives "a>bc": the
    // size ends the packet and the ">" inside it is kept. With "xxa" then "b1yzq", the "a" is held
    // back because it can begin "ab".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.settings);
        for (const auto& chunk : c.chunks) h.Feed(chunk);
        EXPECT_EQ(h.events, c.events);
        EXPECT_EQ(h.framer.PendingText(), c.pending);
        EXPECT_EQ(h.framer.InsidePacket(), c.inside);
    }
}

// A handler that serves the message queue may see the next arrival before its own returns; the
// new bytes go behind everything not cut yet, whether that lay in the arrival being cut or in
// a tail kept from before.
TEST(ComDataPacket, AnArrivalDuringAHandlerGoesBehindTheTextNotCutYet) {
    // Each case replaces OnPacket so that the first packet's handler feeds one more chunk into the
    // framer before it returns.
    struct NestedCase {
        const char* name;
        Settings settings;
        std::vector<std::string> chunks;
        std::string nested;  // arrives inside the handler of the first packet
        Events events;
    };
    // Traced for "finishing a packet left open": "<a>x<b" gives "a" and, while that handler runs,
    // "n>" is queued behind "x<b", so next come the discard "x" and the packet "bn".
    const Settings angles{.start = "<", .stop = ">"};
    const NestedCase cases[] = {
        {"while an arrival is cut", angles, {"<a><b>"}, "<n>", {"P:a", "P:b", "P:n"}},
        {"while a tail is finished", angles, {"<", "a><b>"}, "<n>", {"P:a", "P:b", "P:n"}},
        {"finishing a packet left open", angles, {"<a>x<b"}, "n>", {"P:a", "D:x", "P:bn"}},
        // "<><" is shorter than the size, but "<><z" is not: the size wins over the stop.
        {"a fixed size and a stop string decided on all the text",
         {.start = "<", .stop = ">", .size = 4, .include = true},
         {"<abc<123<>"},
         "<z",
         {"P:<abc", "P:<123", "P:<><z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.settings);
        bool fed = false;
        h.framer.OnPacket = [&](TComponent*, const std::string& str) {
            h.events.push_back("P:" + str);
            // std::exchange returns the old false only once, so exactly one nested feed happens,
            // from the first packet's handler.
            if (!std::exchange(fed, true)) h.Feed(c.nested);
        };
        for (const auto& chunk : c.chunks) h.Feed(chunk);
        EXPECT_EQ(h.events, c.events);
        // Every case ends with all text cut, so nothing may remain pending after the nested
        // arrival is processed.
        EXPECT_EQ(h.framer.PendingText(), "");
    }
}

// The link built by the framer sets only the receive handler; connection and transmit handlers
// stay empty.
TEST(ComDataPacket, DefaultsAndLink) {
    TComDataPacket framer;
    EXPECT_EQ(framer.MaxBufferSize(), 1024);
    EXPECT_EQ(framer.Size(), 0);
    EXPECT_FALSE(framer.IncludeStrings());
    EXPECT_FALSE(framer.CaseInsensitive());
    EXPECT_EQ(framer.ComPort(), nullptr);
    ASSERT_NE(framer.PacketLink(), nullptr);
    EXPECT_TRUE(framer.PacketLink()->RxBytesHandler);
    EXPECT_FALSE(framer.PacketLink()->ConnectionHandler);
    EXPECT_FALSE(framer.PacketLink()->TxBytesHandler);

    // The link is how the port delivers: its handler feeds the framer.
    std::string got;
    framer.OnPacket = [&](TComponent*, const std::string& s) { got = s; };
    // With no start, stop or size, the whole read comes back as one packet, which shows the link
    // handler forwards straight to the framer.
    framer.PacketLink()->RxBytesHandler(nullptr, "abc", 3);
    EXPECT_EQ(got, "abc");
}

// The default limit is 1024 bytes, and overflow reports all pending text as one discard and
// empties the buffer.
TEST(ComDataPacket, OverflowDropsEverythingPending) {
    {
        SCOPED_TRACE("no start ever arrives");
        Harness h({.start = "<", .stop = ">"});
        // 1000 + 23 = 1023 bytes stay pending with no event; the next byte brings the buffer to
        // 1024, reaching the limit, so all 1024 go out in one discard.
        h.Feed(std::string(1000, 'a'));
        h.Feed(std::string(23, 'a'));
        EXPECT_TRUE(h.events.empty());
        h.Feed("a");
        EXPECT_EQ(h.events, (Events{"D:" + std::string(1024, 'a')}));
        EXPECT_EQ(h.framer.PendingText(), "");
    }
    {
        SCOPED_TRACE("inside a packet that never ends");
        Harness h({.start = "<", .stop = ">"});
        // "<" plus 1022 bytes is 1023; one more byte reaches 1024 and the whole open packet is
        // dropped, which also ends the inside state.
        h.Feed("<" + std::string(1022, 'a'));
        EXPECT_TRUE(h.framer.InsidePacket());
        h.Feed("a");
        EXPECT_EQ(h.events, (Events{"D:<" + std::string(1023, 'a')}));
        EXPECT_FALSE(h.framer.InsidePacket());
    }
    {
        SCOPED_TRACE("complete packets of the same read come first");
        Harness h({.start = "<", .stop = ">", .maxBuffer = 4});
        // With a limit of 4, the packets "abcdef" and "g" are cut before the limit is checked, so
        // their length is no problem; only the 4 leftover bytes "xyzw" reach the limit and are
        // discarded.
        h.Feed("<abcdef><g>xyzw");
        EXPECT_EQ(h.events, (Events{"P:abcdef", "P:g", "D:xyzw"}));
    }
    {
        SCOPED_TRACE("zero means no limit");
        Harness h({.start = "<", .stop = ">", .maxBuffer = 0});
        h.Feed(std::string(5000, 'a'));
        EXPECT_TRUE(h.events.empty());
        EXPECT_EQ(h.framer.PendingText().size(), 5000u);
    }
    {
        SCOPED_TRACE("many packets in one large read");
        // One read of 50000 packets must give 50000 packet events in order and leave nothing
        // pending.
        Harness h({.start = "<", .stop = ">"});
        std::string stream;
        for (int i = 0; i < 50000; ++i) stream += "<" + std::to_string(i) + ">";
        h.Feed(stream);
        ASSERT_EQ(h.events.size(), 50000u);
        EXPECT_EQ(h.events.back(), "P:49999");
        EXPECT_EQ(h.framer.PendingText(), "");
    }
}

TEST(ComDataPacket, HandlerExceptionsPropagateAfterTheLimitCheck) {
    {
        SCOPED_TRACE("the failed packet is gone, the rest waits for the next read");
        Harness h({.start = "<", .stop = ">"});
        // Throws only for packet "a"; the exception leaves DataArrived, and the text after that
        // packet stays pending for the next read.
        h.framer.OnPacket = [&](TComponent*, const std::string& s) {
            h.events.push_back("P:" + s);
            if (s == "a") throw std::runtime_error("reply handler failed");
        };
        EXPECT_THROW(h.Feed("<a><b>x"), std::runtime_error);
        EXPECT_EQ(h.framer.PendingText(), "<b>x");
        // The next read resumes the cut: "<b>" gives "b", and "x" joins "y" as pending text with
        // no start string.
        h.Feed("y");
        EXPECT_EQ(h.events, (Events{"P:a", "P:b"}));
        EXPECT_EQ(h.framer.PendingText(), "xy");
    }
    {
        SCOPED_TRACE("the limit still applies when a packet handler raised");
        Harness h({.start = "<", .stop = ">", .maxBuffer = 4});
        h.framer.OnPacket = [](TComponent*, const std::string&) {
            throw std::runtime_error("reply handler failed");
        };
        // The limit check runs before the handler's exception leaves DataArrived, so "wxyz" is
        // discarded even though cutting "a" threw. The packet handler here logs nothing, so only
        // the discard shows.
        EXPECT_THROW(h.Feed("<a>wxyz"), std::runtime_error);
        EXPECT_EQ(h.events, (Events{"D:wxyz"}));
        EXPECT_EQ(h.framer.PendingText(), "");
    }
    {
        SCOPED_TRACE("a failing discard handler still empties the buffer");
        Harness h({.start = "<", .stop = ">"});
        h.Feed("<ab");
        // Installed after the feed so that only ResetBuffer's discard of "<ab" throws.
        h.framer.OnDiscard = [](TComponent*, const std::string&) {
            throw std::runtime_error("discard handler failed");
        };
        EXPECT_THROW(h.framer.ResetBuffer(), std::runtime_error);
        EXPECT_EQ(h.framer.PendingText(), "");
        EXPECT_FALSE(h.framer.InsidePacket());
    }
}

// A length-prefixed protocol: the first byte of a packet counts the bytes that follow it.
void LengthPrefixedStop(TComponent*, const std::string& str, std::int32_t& pos) {
    // On empty text no length byte is known yet, so 0 reports that no end has been found.
    if (str.empty()) {
        pos = 0;
        return;
    }
    // Worked example: for "\x02ab" the first byte gives want = 1 + 2 = 3, so pos = 3 and three
    // bytes make the packet. A zero length byte gives want = 1, a packet of the length byte alone.
    const std::size_t want = 1 + static_cast<unsigned char>(str[0]);
    pos = str.size() >= want ? static_cast<std::int32_t>(want) : 0;
}

TEST(ComDataPacket, CustomStopFramesLengthPrefixedPacketsAcrossEverySplit) {
    // The literal is split so that "\x02" and "ab" stay separate characters; a hex escape would
    // otherwise swallow the following letters. The s suffix keeps the embedded NUL in the string.
    const std::string stream =
        "\x02"
        "ab\x00\x01"
        "c"s;
    // With no start string every byte is inside a packet, so the hook alone decides the ends;
    // every split must yield the same three packets.
    ForEachSplit(stream, [&](const std::vector<std::string_view>& chunks) {
        Harness h;
        h.framer.OnCustomStop = LengthPrefixedStop;
        for (auto chunk : chunks) h.Feed(chunk);
        SCOPED_TRACE(Describe(chunks));
        EXPECT_EQ(h.events, (Events{"P:\x02"
                                    "ab",
                                    "P:\0"s,
                                    "P:\x01"
                                    "c"}));
        EXPECT_EQ(h.framer.PendingText(), "");
    });
}

// What a custom handler answers for the pending text it is shown; empty: no handler.
using Answer = std::function<std::int32_t(const std::string&)>;

// A hook answer that ignores the text and always reports pos.
Answer Always(std::int32_t pos) {
    return [pos](const std::string&) { return pos; };
}

// Finds a '#' as the start of a packet.
std::int32_t AtHash(const std::string& str) {
    // Returns the 1-based position of the first '#', or 0 when there is none; e.g. "ab#cd>" gives
    // 3.
    const auto at = str.find('#');
    return at == std::string::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

struct CustomCase {
    const char* name;
    Settings settings;
    Answer start;
    Answer stop;
    std::string chunk;
    Events events;
    std::string pending;
    bool inside;
};

// A hook's pos is seen preset to -1: leaving it there runs the framer's own search, 0 or below -1
// means not found yet, and a positive value counts bytes from the text's beginning.
TEST(ComDataPacket, CustomStartAndStopPositions) {
    const Settings angle{.start = "<", .stop = ">"};
    // Traced: stop 2 on "<abc" ends the packet after "<a"; the start string is dropped, so "a" is
    // delivered and "bc" stays. Start 100 on "abc" passes the end, so all of "abc" is discarded
    // and the framer is left inside. In "..#>a>" the start is at '#', and the stop search skips
    // one byte, the length of "<", so the '>' right after '#' ends the packet "#" and "a>" waits.
    const CustomCase cases[] = {
        {"start -1 lets the own search run",
         angle,
         Always(-1),
         {},
         "a<b>",
         {"D:a", "P:b"},
         "",
         false},
        {"start 0 means no start yet", angle, Always(0), {}, "a<b>", {}, "a<b>", false},
        {"start below -1 means no start yet", angle, Always(-5), {}, "a<b>", {}, "a<b>", false},
        {"start found by the handler",
         {.stop = ">"},
         AtHash,
         {},
         "ab#cd>",
         {"D:ab", "P:#cd"},
         "",
         false},
        {"stop search still skips the start string's length",
         angle,
         AtHash,
         {},
         "..#>a>",
         {"D:..", "P:#"},
         "a>",
         false},
        {"start beyond the text", angle, Always(100), {}, "abc", {"D:abc"}, "", true},
        {"stop -1 lets the own search run", angle, {}, Always(-1), "<a>", {"P:a"}, "", false},
        {"stop 0 means no end yet", angle, {}, Always(0), "<a>", {}, "<a>", true},
        {"stop beyond the text takes it all", angle, {}, Always(100), "<abc", {"P:abc"}, "", false},
        {"stop 2", angle, {}, Always(2), "<abc", {"P:a"}, "bc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.settings);
        if (c.start)
            h.framer.OnCustomStart = [&](TComponent* sender, const std::string& str,
                                         std::int32_t& pos) {
                EXPECT_EQ(sender, &h.framer);
                // The hook must find pos preset to -1 before it answers.
                EXPECT_EQ(pos, -1);
                pos = c.start(str);
            };
        if (c.stop)
            h.framer.OnCustomStop = [&](TComponent* sender, const std::string& str,
                                        std::int32_t& pos) {
                EXPECT_EQ(sender, &h.framer);
                EXPECT_EQ(pos, -1);
                pos = c.stop(str);
            };
        h.Feed(c.chunk);
        EXPECT_EQ(h.events, c.events);
        EXPECT_EQ(h.framer.PendingText(), c.pending);
        EXPECT_EQ(h.framer.InsidePacket(), c.inside);
    }
}

TEST(ComDataPacket, CustomHandlersSeeTheWholePendingText) {
    Harness h({.start = "<", .stop = ">"});
    std::vector<std::string> seen;
    // The hook leaves pos at -1, so the framer's own search still cuts "abc".
    h.framer.OnCustomStop = [&](TComponent*, const std::string& str, std::int32_t&) {
        seen.push_back(str);
    };
    h.Feed("xx<ab");
    h.Feed("c>yy");
    // The hook sees the pending text from the start string on, with the discarded "xx" gone and
    // bytes after the stop, such as "yy", included.
    EXPECT_EQ(seen, (std::vector<std::string>{"<ab", "<abc>yy"}));
    EXPECT_EQ(h.events, (Events{"D:xx", "P:abc"}));
}

TEST(ComDataPacket, CustomStopThatAlwaysEndsDoesNotSpinOnEmptyText) {
    Harness h;
    // A hook that always ends the packet after one byte yields "a" and "b"; it must not be called
    // again on the empty text that remains, else the cut would never end.
    h.framer.OnCustomStop = [](TComponent*, const std::string&, std::int32_t& pos) { pos = 1; };
    h.Feed("ab");
    EXPECT_EQ(h.events, (Events{"P:a", "P:b"}));
    EXPECT_TRUE(h.framer.InsidePacket());
}

// Each changes one setting to a new value; changing these drops what is pending.
struct Change {
    const char* name;
    std::function<void(TComDataPacket&)> apply;
};

TEST(ComDataPacket, ChangingFramingSettingsDropsPendingText) {
    // Each entry changes one framing setting to a value that differs from the harness settings.
    const Change changes[] = {
        {"StartString", [](TComDataPacket& f) { f.SetStartString("["); }},
        {"StopString", [](TComDataPacket& f) { f.SetStopString("]"); }},
        {"Size", [](TComDataPacket& f) { f.SetSize(8); }},
        {"CaseInsensitive", [](TComDataPacket& f) { f.SetCaseInsensitive(true); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        Harness h({.start = "<", .stop = ">"});
        h.Feed("xy<a");
        change.apply(h.framer);
        // "xy" was discarded at feed time; the change then discards the pending "<a" as a second
        // event and clears the inside state.
        EXPECT_EQ(h.events, (Events{"D:xy", "D:<a"}));
        EXPECT_EQ(h.framer.PendingText(), "");
        EXPECT_FALSE(h.framer.InsidePacket());

        h.Feed("q");  // pending again; setting the same value once more does nothing
        const auto before = h.events;
        change.apply(h.framer);
        EXPECT_EQ(h.events, before);
        EXPECT_EQ(h.framer.PendingText(), "q");

        // While the framer is being loaded, settings are only stored.
        Harness loading({.start = "<", .stop = ">"});
        loading.Feed("<a");
        // Between BeginLoading and EndLoading a changed setting keeps the pending "<a", and
        // EndLoading itself drops nothing.
        loading.framer.BeginLoading();
        change.apply(loading.framer);
        loading.framer.EndLoading();
        EXPECT_TRUE(loading.events.empty());
        EXPECT_EQ(loading.framer.PendingText(), "<a");
    }
}

TEST(ComDataPacket, LimitAndIncludeStringsChangesKeepPendingText) {
    Harness h({.start = "<", .stop = ">"});
    h.Feed("<abc");
    // A limit of 2 is below the 4 pending bytes, yet nothing is dropped until the next scan.
    h.framer.SetMaxBufferSize(2);  // applies from the next scan, not at once
    h.framer.SetIncludeStrings(true);
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(h.framer.PendingText(), "<abc");
    // The packet ends before the limit check, so "<abc>" is delivered whole, delimiters kept by
    // the new setting.
    h.Feed(">");
    EXPECT_EQ(h.events, (Events{"P:<abc>"}));
    // Now the 2-byte "zz" reaches the limit of 2 and is discarded.
    h.Feed("zz");
    EXPECT_EQ(h.events, (Events{"P:<abc>", "D:zz"}));
}

TEST(ComDataPacket, ResetBuffer) {
    // Stop string only: no start string is needed, so the framer counts as inside from the outset.
    Harness h({.stop = ">"});
    h.Feed("a>");
    ASSERT_TRUE(h.framer.InsidePacket());  // no start string: always inside
    // With nothing pending, a reset emits no discard and leaves the inside state as it was.
    h.framer.ResetBuffer();
    EXPECT_EQ(h.events, (Events{"P:a"}));  // nothing pending, nothing discarded
    EXPECT_TRUE(h.framer.InsidePacket());

    h.Feed("bc");
    // Discarding pending "bc" clears the inside flag, even though no start string is set.
    h.framer.ResetBuffer();
    EXPECT_EQ(h.events, (Events{"P:a", "D:bc"}));
    EXPECT_FALSE(h.framer.InsidePacket());
    EXPECT_EQ(h.framer.PendingText(), "");
}

// Whether the port hands received bytes to a link, as the port itself reports it.
bool PortHasReceiver(TComPort& port) {
    // The tests treat TriggersOnRxChar() false as a sign that a link is attached to the port.
    return !port.TriggersOnRxChar();
}

// SetComPort attaches the framer's link to the new port and detaches it from the old one; nullptr
// only detaches.
TEST(ComDataPacketPort, AttachesItsLinkAndLetsGo) {
    TComPort a;
    TComPort b;
    {
        TComDataPacket framer;
        framer.SetComPort(&a);
        EXPECT_EQ(framer.ComPort(), &a);
        EXPECT_TRUE(PortHasReceiver(a));
        framer.SetComPort(&a);  // the same port again: no second attach, which would raise

        framer.SetComPort(&b);
        EXPECT_FALSE(PortHasReceiver(a));
        EXPECT_TRUE(PortHasReceiver(b));

        framer.SetComPort(nullptr);
        EXPECT_FALSE(PortHasReceiver(b));
        // Reattached so that the framer's destructor has a port to detach from.
        framer.SetComPort(&b);
    }
    EXPECT_FALSE(PortHasReceiver(b));  // a framer that goes detaches itself

    // A port that goes first leaves the framer detached, with its pending text.
    TComDataPacket framer;
    framer.SetStartString("<");
    framer.SetStopString(">");
    {
        TComPort c;
        framer.SetComPort(&c);
        // The port is passed as sender here, as it would deliver; "<ab" stays pending.
        framer.PacketLink()->RxBytesHandler(&c, "<ab", 3);
    }
    // Destroying the port cleared the framer's port pointer but left its pending text in place.
    EXPECT_EQ(framer.ComPort(), nullptr);
    EXPECT_EQ(framer.PendingText(), "<ab");
}

}  // namespace
