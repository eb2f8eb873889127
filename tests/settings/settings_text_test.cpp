// The profile grid's length, the password key, and typed text in Windows-1251.

#include "settings/settings_text.h"

#include <gtest/gtest.h>

#include "text/cp1251.h"

namespace {

// A stored displacement and the text the profile grid is expected to show for it.
struct LengthCase {
    long double displacement;
    const char* shown;
};

TEST(ProfileGridLength, WholeMillimetresPlusTheFractionRoundedToATenth) {
    // The cases use a decimal comma. A zero tenth is dropped, so 7 gives "7" and 12.96 gives "13".
    // Negative values keep their sign: -7.25 gives "-7,2" and -0.96 gives "-1".
    const LengthCase cases[] = {
        {7, "7"},      {12.25, "12,2"}, {12.35, "12,3"},   {12.96, "13"},
        {7.75, "7,8"}, {7.5, "7,5"},    {0.04, "0"},       {-7.25, "-7,2"},
        {-0.96, "-1"}, {58, "58"},      {2999.96, "3000"}, {12345.5, "12345,5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileGridLength(c.displacement), c.shown)
            << static_cast<double>(c.displacement);
}

// Only letter case and blanks at the ends are ignored; an inner blank, a suffix or an empty key
// does not match.
TEST(IsPasswordKey, IgnoresCaseAndSurroundingBlanksOnly) {
    EXPECT_TRUE(IsPasswordKey("PWD"));
    EXPECT_TRUE(IsPasswordKey("  pwd   "));
    EXPECT_TRUE(IsPasswordKey("Pwd"));
    EXPECT_FALSE(IsPasswordKey("PWD2"));
    EXPECT_FALSE(IsPasswordKey("P WD"));
    EXPECT_FALSE(IsPasswordKey(""));
}

TEST(TypedText, ConvertsWhatTheCodePageHoldsAndNamesWhatItDoesNot) {
    // Text the code page holds converts to the same bytes Utf8ToCp1251 gives.
    EXPECT_EQ(TypedText(QStringLiteral("Импост 'A' \"B\" №1")),
              Utf8ToCp1251("Импост 'A' \"B\" №1"));
    EXPECT_EQ(TypedText(QString()), "");
    try {
        TypedText(QStringLiteral("Профиль 日本"));
        FAIL() << "no refusal";
    } catch (const ETextEncoding& e) {
        // Only the first unconvertible character, 日, is named, and the whole typed text is quoted.
        EXPECT_EQ(std::string(e.what()),
                  "Текст «Профиль 日本» не сохранён: знака «日» нет в кодировке Windows-1251");
    }
    // A character outside the basic plane is named whole, not as half a pair.
    try {
        TypedText(QStringLiteral("a😀"));
        FAIL() << "no refusal";
    } catch (const ETextEncoding& e) {
        EXPECT_NE(std::string(e.what()).find("знака «😀»"), std::string::npos) << e.what();
    }
}

}  // namespace
