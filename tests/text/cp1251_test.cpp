#include "text/cp1251.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1251, RoundTripsRussianText) {
    const std::string utf8 = "Импост 70 мм «Ёлка»";
    std::string cp = Utf8ToCp1251(utf8);
    EXPECT_EQ(cp.size(), 19u);                           // one byte per character
    EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xC8);  // И
    EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
}

TEST(Cp1251, RefusesWhatTheCodePageCannotHold) {
    EXPECT_THROW(Utf8ToCp1251("中文"), ETextEncoding);
    EXPECT_THROW(Utf8ToCp1251("emoji \xF0\x9F\x98\x80"), ETextEncoding);
    EXPECT_THROW(Utf8ToCp1251("\xFF broken"), ETextEncoding);
}

TEST(Cp1251, UpperCaseCoversCyrillic) {
    EXPECT_EQ(Cp1251ToUtf8(UpperCp1251(Utf8ToCp1251("zero ёлка_Qty"))), "ZERO ЁЛКА_QTY");
}

}  // namespace
