/*
 * Checks the number texts of the station: FormatGeneral writes at most 15 significant digits with
 * a comma; ParseFloat reads the same shape back; ParseInt32 reads plain integers; and both parsers
 * reject any other text with an EConvertError whose message quotes that text.
 */
#include "text/numtext.h"

#include <gtest/gtest.h>

#include "text/convert_error.h"

namespace {

struct FormatCase {
    long double value;
    const char* text;
};

// The output switches to the E form when there are more than 15 integer digits or the exponent is
// below -5: 1e15 has 16 integer digits, and 0.00001 (exponent -5) stays plain while 1e-6 does not.
TEST(FormatGeneral, WritesShortestTextWithComma) {
    const FormatCase cases[] = {
        {58, "58"},
        {-0.5L, "-0,5"},
        {0, "0"},
        {12.5L, "12,5"},
        {0.1L, "0,1"},
        {1.0L / 3, "0,333333333333333"},
        {123456789012345.0L, "123456789012345"},
        {1e15L, "1E15"},
        {1e16L, "1E16"},
        {-1.5e20L, "-1,5E20"},
        {0.00001L, "0,00001"},
        {1e-6L, "1E-6"},
        {-2.5e-7L, "-2,5E-7"},
        {0.30000000000000004L, "0,3"},
        {999999999999999.9L, "1E15"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << double(c.value);
}

// RoundToTenth scales by ten and rounds half to even: 7.25 gives 72.5, which becomes 72, giving
// 7,2; 7.75 gives 77.5, which becomes 78; 12.96 gives 129.6, which becomes 130, shown as "13".
TEST(FormatGeneral, TenthRoundingTiesToEven) {
    const FormatCase cases[] = {
        {7.25L, "7,2"}, {7.75L, "7,8"}, {12.25L, "12,2"}, {12.35, "12,3"},
        {12.96L, "13"}, {7, "7"},       {-0.05L, "0"},    {-0.15L, "-0,2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneral(RoundToTenth(c.value)), c.text) << double(c.value);
}

// Surrounding blanks are trimmed, and a bare fraction like ",5" counts because its digits are
// mantissa digits.
TEST(ParseFloat, ReadsCommaSeparatedNumbers) {
    EXPECT_EQ(ParseFloat("12,5"), 12.5L);
    EXPECT_EQ(ParseFloat(" -0,5 "), -0.5L);
    EXPECT_EQ(ParseFloat("58"), 58.0L);
    EXPECT_EQ(ParseFloat("1E16"), 1e16L);
    EXPECT_EQ(ParseFloat("1,5E-6"), 1.5e-6L);
    EXPECT_EQ(ParseFloat(",5"), 0.5L);
    EXPECT_EQ(ParseFloat("12.5", '.'), 12.5L);
    // Formatting, parsing and formatting again must give the same text, so saved numbers stay
    // stable.
    for (long double v : {7.2L, -0.5L, 1e16L, 1e-6L, 123456.789L})
        EXPECT_EQ(FormatGeneral(ParseFloat(FormatGeneral(v))), FormatGeneral(v));
}

// Each text is the extended-precision number nearest to it, as the compiler reads the literal,
// on every system: a length one unit off would truncate to another unit count.
TEST(ParseFloat, ReadsTheNearestExtendedNumber) {
    // "0012,500" loses its leading and trailing zeros and becomes 125 with exponent -1; the
    // 19-digit integer still fits the exact whole-number path.
    const struct {
        const char* text;
        long double value;
    } cases[] = {
        {"3000,1", 3000.1L},
        {"12,34", 12.34L},
        {"0,1", 0.1L},
        {"123456,789", 123456.789L},
        {"-0,001", -0.001L},
        {"0012,500", 12.5L},
        {"1,2E25", 1.2e25L},
        {"7,3E-20", 7.3e-20L},
        {"9999999999999999999", 9999999999999999999.0L},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseFloat(c.text), c.value) << c.text;
}

TEST(ParseFloat, RefusesOtherTextsWithTheConversionMessage) {
    // "12.5" fails because the separator is a comma; "E5" and "," have no mantissa digit; "1E" has
    // an empty exponent. The message quotes the untrimmed text, " " included.
    for (const char* bad : {"12.5", "abc", "", " ", "1,2,3", "12,5x", "E5", "1E", "-", ","}) {
        try {
            ParseFloat(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("'") + bad + "' is not a valid floating point value");
        }
    }
}

// Leading blanks are skipped but trailing ones are not, so "12 " fails; 2147483648 is accepted
// only when it is negated.
TEST(ParseInt32, ReadsDecimalIntegersAndRefusesTheRest) {
    EXPECT_EQ(ParseInt32("4000"), 4000);
    EXPECT_EQ(ParseInt32("  -12"), -12);
    EXPECT_EQ(ParseInt32("+7"), 7);
    EXPECT_EQ(ParseInt32("2147483647"), 2147483647);
    // Written as a difference because 2147483648 does not fit an int literal.
    EXPECT_EQ(ParseInt32("-2147483648"), -2147483647 - 1);
    for (const char* bad : {"", "abc", "12,5", "12 ", "2147483648", "99999999999", "1e3", "-"}) {
        try {
            ParseInt32(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

// Ties go to the even neighbour in both signs; truncation drops the fraction toward zero for
// negative values too.
TEST(Rounding, HalfEvenAndTruncation) {
    EXPECT_EQ(RoundHalfEven(2.5L), 2.0L);
    EXPECT_EQ(RoundHalfEven(3.5L), 4.0L);
    EXPECT_EQ(RoundHalfEven(-2.5L), -2.0L);
    EXPECT_EQ(RoundHalfEven(2.6L), 3.0L);
    EXPECT_EQ(TruncTowardZero(9872.9L), 9872.0L);
    EXPECT_EQ(TruncTowardZero(-9872.9L), -9872.0L);
}

}  // namespace
