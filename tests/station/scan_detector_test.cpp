// A scanner's burst against a person's typing, by the keys' own times.

#include "station/scan_detector.h"

#include <gtest/gtest.h>

namespace {

TEST(ScanDetector, ABurstEndedByEnterIsAScanAndHoldsItsKeys) {
    TScanDetector scans;
    const std::uint32_t t0 = 0xFFFFFFF0u;  // the stamps wrap in the middle of the burst
    std::uint32_t t = t0;
    for (QChar c : QStringLiteral("A-17")) {
        const TScanDetector::Step step = scans.Character(c, t += 6);
        EXPECT_TRUE(step.hold);
        EXPECT_EQ(step.release, 0u);
    }
    const TScanDetector::Step end = scans.End(t + 6);
    ASSERT_TRUE(end.scan);
    EXPECT_EQ(*end.scan, "A-17");
    EXPECT_FALSE(end.pass) << "the scan's Enter acts on nothing";
    EXPECT_EQ(end.release, 0u);
    EXPECT_EQ(scans.Held(), 0u);
}

TEST(ScanDetector, APersonsKeysAreHandedOnAsTyped) {
    TScanDetector scans;
    // A pause of the burst's gap between two keys: the first was a person's.
    scans.Character('1', 0);
    TScanDetector::Step step = scans.Character('2', 50);
    EXPECT_EQ(step.release, 1u);
    EXPECT_TRUE(step.hold);
    // Enter long after the last key: no scan; the held key first, then the Enter.
    step = scans.End(400);
    EXPECT_FALSE(step.scan);
    EXPECT_EQ(step.release, 1u);
    EXPECT_TRUE(step.pass);
    // Two quick keys and Enter are too short for a code.
    scans.Character('7', 1000);
    scans.Character(',', 1005);
    step = scans.End(1010);
    EXPECT_FALSE(step.scan);
    EXPECT_EQ(step.release, 2u);
    // A key with no key after it is handed on once the gap has passed.
    scans.Character('5', 2000);
    EXPECT_EQ(scans.Expire().release, 1u);
    // Any other key ends a burst as typing.
    scans.Character('a', 3000);
    scans.Character('b', 3005);
    step = scans.Other();
    EXPECT_EQ(step.release, 2u);
    EXPECT_TRUE(step.pass);
}

}  // namespace
