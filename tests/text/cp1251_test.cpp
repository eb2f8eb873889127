/*
 * Checks the conversions between UTF-8 and Windows-1251: round trips, refusal of characters the
 * code page lacks and of malformed UTF-8, the position of particular signs, and upper-casing of
 * Cyrillic.
 */
#include "text/cp1251.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1251, RoundTripsRussianText) {
    const std::string utf8 = "Импост 70 мм «Ёлка»";
    std::string cp = Utf8ToCp1251(utf8);
    // The text has 19 characters, so each character becomes exactly one byte, Cyrillic and
    // quotation signs included.
    EXPECT_EQ(cp.size(), 19u);                           // one byte per character
    EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xC8);  // И
    EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
}

TEST(Cp1251, RefusesWhatTheCodePageCannotHold) {
    EXPECT_THROW(Utf8ToCp1251("中文"), ETextEncoding);
    EXPECT_THROW(Utf8ToCp1251("emoji \xF0\x9F\x98\x80"), ETextEncoding);
    EXPECT_THROW(Utf8ToCp1251("\xFF broken"), ETextEncoding);
}

// Every byte except 0x98 must survive the trip to UTF-8 and back unchanged; 0x98 must be refused
// in the first direction.
TEST(Cp1251, EveryAssignedByteRoundTripsAndTheSignsSitWhereWindowsPutsThem) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        if (b == 0x98) {
            EXPECT_THROW(Cp1251ToUtf8(byte), ETextEncoding) << "the unassigned byte";
            continue;
        }
        EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(byte)), byte) << b;
    }
    // Each of the seven characters must map to the byte at the same position on the right-hand
    // side.
    EXPECT_EQ(Utf8ToCp1251("\u20AC\u2116\u00AB\u00BB\u00A0\u0401\u0451"),
              "\x88\xB9\xAB\xBB\xA0\xA8\xB8");
    EXPECT_EQ(Cp1251ToUtf8("\xC0\xFF"), "Ая");
}

TEST(Cp1251, RefusesBytesThatAreNotUtf8) {
    // An overlong form, an encoded surrogate, cut-off sequences, a lone continuation byte and a
    // code point past U+10FFFF.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xD0", "\xE2\x82", "\x80",
                            "\xF4\x90\x80\x80"})
        EXPECT_THROW(Utf8ToCp1251(bad), ETextEncoding) << bad;
}

TEST(Cp1251, UpperCaseCoversCyrillic) {
    // Only letters change; the digits, space and underscore pass through unchanged.
    EXPECT_EQ(Cp1251ToUtf8(UpperCp1251(Utf8ToCp1251("zero ёлка_Qty"))), "ZERO ЁЛКА_QTY");
}

}  // namespace
