/*
 * Checks conversions between millimetres and controller units at a given QTY_IMPULS scale, the
 * text of commands built from a keyword and a value, and reading the unit count back out of a
 * positioning command. The cases show truncation toward zero going out, rounding to tenths with
 * ties to even coming back, and an EUnitScale error when the scale is zero.
 */
#include "controller/units.h"

#include <gtest/gtest.h>

#include <optional>

#include "controller/commands.h"

namespace {

struct MmCase {
    long double mm;
    std::int32_t qty;
    const char* units;
};

TEST(MmToUnits, TruncatesTowardZeroAndWritesPlainIntegers) {
    // For example, 12.34 mm at 4000 gives 9872 and 3000.5 mm at 4 gives 2400; a tiny negative
    // length truncates to "0", with no minus sign.
    const MmCase cases[] = {
        {12.5L, 4000, "10000"}, {12.34L, 4000, "9872"},   {1000.0L, 4000, "800000"},
        {0.0L, 4000, "0"},      {-12.34L, 4000, "-9872"}, {-0.0001L, 4000, "0"},
        {3000.5L, 4, "2400"},   {0.00124L, 4000, "0"},    {1.99999L, 5, "1"},
        {-3000.5L, 4, "-2400"},
    };
    for (const MmCase& c : cases)
        EXPECT_EQ(MmToUnits(c.mm, c.qty), c.units) << static_cast<double>(c.mm) << " mm";
}

struct UnitsCase {
    std::int32_t units;
    std::int32_t qty;
    long double mm;
};

TEST(UnitsToMm, RoundsToTenthsWithTiesToEven) {
    const UnitsCase cases[] = {
        {9872, 4000, 12.3L},
        {9999, 4000, 12.5L},
        {10000, 4000, 12.5L},
        {-9872, 4000, -12.3L},
        {2400, 4, 3000.0L},
        {0, 4000, 0.0L},
        // 0.25 and 0.35 mm exactly: ties go to the even tenth.
        {200, 4000, 0.2L},
        {280, 4000, 0.4L},
        {-200, 4000, -0.2L},
    };
    for (const UnitsCase& c : cases)
        EXPECT_EQ(UnitsToMm(c.units, c.qty), c.mm) << c.units << " units";
}

TEST(UnitsToMm, TruncatedTenthKeepsTheRoundedValue) {
    // The range check and the position display cut the rounded value to tenths again; that must
    // not lose a tenth to binary representation (12.3 must not become 12.2).
    for (std::int32_t units = -100000; units <= 100000; ++units)
        ASSERT_EQ(UnitsToMmTruncTenth(units, 4000), UnitsToMm(units, 4000)) << units;
    EXPECT_EQ(UnitsToMmTruncTenth(2400, 4), 3000.0L);
}

TEST(Units, ZeroScaleFailsClearly) {
    EXPECT_THROW(MmToUnits(12.5L, 0), EUnitScale);
    EXPECT_THROW(UnitsToMm(100, 0), EUnitScale);
    EXPECT_THROW(PositioningCommand(12.5L, 0), EUnitScale);
    try {
        MmToUnits(1, 0);
    } catch (const EUnitScale& e) {
        // The message names the QTY_IMPULS parameter so the operator knows which setting is wrong.
        EXPECT_NE(std::string(e.what()).find("QTY_IMPULS"), std::string::npos);
    }
}

TEST(Commands, KeywordAndValueHaveNothingBetweenThem) {
    EXPECT_EQ(PositioningCommand(1000.0L, 4000), "setPos800000");
    EXPECT_EQ(PositioningCommand(-5.0L, 4000), "setPos-4000");
    // The value may be an integer or text; text goes out as it stands, trailing blank included.
    EXPECT_EQ(CommandText(kw::kSetAccel, std::int32_t{-15}), "setAccel-15");
    EXPECT_EQ(CommandText(kw::kSetSpeed, "1200 "), "setSpeed1200 ");
    EXPECT_EQ(CommandText(kw::kGoHome), "goHOME");
}

TEST(Commands, ThePositioningCountIsReadWholeAndMustFit32Bits) {
    const struct {
        const char* command;
        // A count is accepted only when the whole text after the keyword is one integer within 32
        // bits, surrounding blanks allowed; exponents, a missing value or another command give no
        // count.
        std::optional<std::int32_t> units;
    } cases[] = {
        {"setPos800000", 800000},
        {"setPos 42 ", 42},
        {"setPos2147483647", 2147483647},
        {"setPos-2147483648", -2147483647 - 1},
        {"setPos1200000000", 1200000000},
        {"setPos12000000000", std::nullopt},  // the first ten characters would read 1200000000
        {"setPos2147483648", std::nullopt},
        {"setPos-2400000000", std::nullopt},
        {"setPos4E17", std::nullopt},
        {"setPos", std::nullopt},
        {"GET_ALL", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PositioningUnits(c.command), c.units) << c.command;
    // Where the scale allows it, a length fits the count or it does not.
    EXPECT_TRUE(FitsUnitCount(5368.7L, 2000000));
    EXPECT_FALSE(FitsUnitCount(5368.71L, 2000000));
    EXPECT_FALSE(FitsUnitCount(-5368.71L, 2000000));
}

}  // namespace
