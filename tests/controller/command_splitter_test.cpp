/*
 * Tests three things: how a controller's byte stream is split into commands, how each command is
 * stamped with the time of its first byte, and how the simulator reads its options. Splitting is
 * checked on fixed cases and on random streams fed in random chunks. The commands and the tail
 * must always join back to every byte that came in.
 */
#include "command_splitter.h"

#include <gtest/gtest.h>

#include <random>

#include "options.h"
#include "timed_input.h"

namespace {

using Texts = std::vector<std::string>;

// Without quiet, a tail that could still grow into a longer command ("GET_A", "setPos800000",
// "zz") is kept as rest; with quiet, it is given out as a command.
TEST(CommandSplitter, CutsAtKeywordsAndKeepsTheGrowingTail) {
    struct Case {
        std::string pending;
        bool quiet;
        Texts commands;
        std::string rest;
    } cases[] = {
        {"GET_ALL", false, {"GET_ALL"}, ""},
        {"goHOMEGET_ALL", false, {"goHOME", "GET_ALL"}, ""},
        {"setPos800000", false, {}, "setPos800000"},
        {"setPos800000", true, {"setPos800000"}, ""},
        {"setPos800000GET_ALLsetPos800000", false, {"setPos800000", "GET_ALL"}, "setPos800000"},
        {"setSpeed5000 setAccel50", false, {"setSpeed5000 "}, "setAccel50"},
        {"GET_A", false, {}, "GET_A"},
        {"GET_A", true, {"GET_A"}, ""},
        {"setPos8000se", false, {}, "setPos8000se"},
        {"xyGET_ALLzz", false, {"xy", "GET_ALL"}, "zz"},
        {"xyGET_ALLzz", true, {"xy", "GET_ALL", "zz"}, ""},
        {"setjitter-3EncDis1EndstT0ACC_BAL7DIRECTION1setZERO5",
         true,
         {"setjitter-3", "EncDis1", "EndstT0", "ACC_BAL7", "DIRECTION1", "setZERO5"},
         ""},
        {"GET_ALLGET_ALL", false, {"GET_ALL", "GET_ALL"}, ""},
        {"get_all", true, {"get_all"}, ""},  // keywords are case-sensitive
        {"", true, {}, ""},
    };
    for (const Case& c : cases) {
        const SplitResult r = SplitCommands(c.pending, c.quiet);
        EXPECT_EQ(r.commands, c.commands) << c.pending;
        EXPECT_EQ(r.rest, c.rest) << c.pending;
    }
}

TEST(CommandSplitter, LosesAndInventsNoByteOnAnyInput) {
    // Random streams from keyword pieces, digits and arbitrary bytes, fed in random chunks: the
    // commands and the tail always join to exactly what came in.
    const std::vector<std::string> pieces{"setPos", "GET_ALL", "goHOME", "setSpeed", "GET_",
                                          "12",     "-",       " ",      "\r",       "se"};
    // The fixed seed draws the same 500 streams on every run, so a failure repeats.
    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round) {
        std::string stream;
        for (int n = rng() % 12; n > 0; --n) {
            // About one addition in four is a single arbitrary byte, which can land inside or
            // between the keyword pieces.
            if (rng() % 4 == 0)
                stream += static_cast<char>(rng() % 256);
            else
                stream += pieces[rng() % pieces.size()];
        }
        std::string joined, pending;
        for (std::size_t at = 0; at < stream.size();) {
            // Chunks of 1 to 5 bytes cut keywords at any point, so one keyword often arrives
            // across two calls.
            const std::size_t len = 1 + rng() % 5;
            pending += stream.substr(at, len);
            at += len;
            SplitResult r = SplitCommands(pending, false);
            for (const std::string& c : r.commands) {
                ASSERT_FALSE(c.empty());
                joined += c;
            }
            pending = r.rest;
        }
        // A last split with quiet set must release whatever tail was held back.
        for (const std::string& c : SplitCommands(pending, true).commands) joined += c;
        ASSERT_EQ(joined, stream);
    }
}

TEST(CommandSplitter, ParseCommandSeparatesKeywordAndValue) {
    EXPECT_EQ(ParseCommand("setPos-800").keyword, "setPos");
    EXPECT_EQ(ParseCommand("setPos-800").value, "-800");
    EXPECT_EQ(ParseCommand("GET_ALL").value, "");
    EXPECT_EQ(ParseCommand("junk").keyword, "");
}

TEST(TimedInput, StampsEachCommandWithItsFirstByte) {
    TimedInput in;
    // "setPos8" cannot end yet. The chunk at 130 completes it, so setPos800 keeps the stamp 100,
    // while GET_ALL, wholly inside that chunk, gets 130.
    in.Append("setPos8", 7, 100);
    EXPECT_TRUE(in.Take(false).empty());
    in.Append("00GET_ALLset", 12, 130);
    std::vector<TimedCommand> got = in.Take(false);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].ms, 100u);
    EXPECT_EQ(got[0].text, "setPos800");
    EXPECT_EQ(got[1].ms, 130u);
    in.Append("Accel5", 6, 250);
    got = in.Take(true);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].ms, 130u);  // "set" came with the earlier chunk
    EXPECT_EQ(got[0].text, "setAccel5");
    EXPECT_TRUE(in.empty());
}

TEST(SimOptions, ReadsEveryOptionAndRefusesWrongOnes) {
    std::string error;
    auto o = ParseOptions({"--device", "/dev/pts/9", "--link", "/tmp/l", "--log=/tmp/g", "--id",
                           "X 1", "--homing-ms", "20", "--fault", "drop"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->device, "/dev/pts/9");
    EXPECT_EQ(o->link, "/tmp/l");
    EXPECT_EQ(o->log, "/tmp/g");
    EXPECT_EQ(o->id, "X 1");
    EXPECT_EQ(o->homingMs, 20u);
    EXPECT_EQ(o->fault, LineFault::kDrop);
    // With no arguments, the homing time defaults to 1500 ms.
    EXPECT_EQ(ParseOptions({}, error)->homingMs, 1500u);
    // The bad sets are a value with a unit, an unknown fault name, an unknown option and an option
    // missing its value.
    for (const Texts& bad : {Texts{"--homing-ms", "1s"}, Texts{"--fault", "loud"},
                             Texts{"--speed", "1"}, Texts{"--log"}}) {
        EXPECT_FALSE(ParseOptions(bad, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
