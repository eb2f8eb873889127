/*
 * Tests how key and value rows load into MachineParameters, and how a new value is checked before
 * it is stored. The load matches keys whatever their case and surrounding blanks, converts the
 * numeric keys and keeps text keys byte for byte. It counts each row read and stops at the first
 * row that does not convert. The check applies the same conversions, adds range and 32-bit limits,
 * and refuses with the load's messages.
 */
#include "controller/machine_parameters.h"

#include <gtest/gtest.h>

#include <vector>

#include "text/convert_error.h"

namespace {

// Each load starts from a default-constructed MachineParameters, so keys the rows leave out keep
// their defaults.
MachineParameters Load(const std::vector<ParameterRow>& rows,
                       ParameterLoad mode = ParameterLoad::kAllKeys) {
    MachineParameters p;
    LoadParameterRows(p, rows, mode);
    return p;
}

TEST(MachineParameters, EveryKeyReachesItsField) {
    const MachineParameters p = Load({
        {"ZERO", "12.5"},
        {"MAX_L", "3000"},
        {"MIN_L", "10"},
        {"PWD", "secret"},
        {"COMPORT", "COM3"},
        {"QTY_IMPULS", "4000"},
        {"acceleration", "11"},
        {"delta", "12"},
        {"SpeedDefault", "900"},
        {"accelerationZ", "13"},
        {"SpeedZero", "1200 "},
        {"EncDis", "1"},
        {"EndstT", "0"},
        {"ENC_TYPE", "A"},
        {"qty_error", "14"},
        {"ACC_BAL", "15"},
        {"DIRECTION", "-1"},
    });
    EXPECT_EQ(p.ZERO, 12.5L);
    EXPECT_EQ(p.MAX_L, "3000");
    EXPECT_EQ(p.MIN_L, "10");
    EXPECT_EQ(p.PWD, "secret");
    EXPECT_EQ(p.COMPORT, "COM3");
    EXPECT_EQ(p.QTY_IMPULS, 4000);
    EXPECT_EQ(p.acceleration, 11);
    EXPECT_EQ(p.delta, 12);
    EXPECT_EQ(p.SpeedDefault, "900");
    EXPECT_EQ(p.accelerationZ, 13);
    EXPECT_EQ(p.SpeedZero, "1200 ");  // texts are kept byte for byte
    EXPECT_EQ(p.EncDis, "1");
    EXPECT_EQ(p.EndstT, "0");
    EXPECT_EQ(p.ENC_TYPE, "A");
    EXPECT_EQ(p.qty_error, 14);
    EXPECT_EQ(p.ACC_BAL, 15);
    EXPECT_EQ(p.DIRECTION, -1);
    // Each of the 17 rows is counted.
    EXPECT_EQ(p.ParameterRowCount, 17);
}

TEST(MachineParameters, KeysMatchWhateverTheirCaseAndPadding) {
    struct Case {
        const char* key;
        bool matches;
    } cases[] = {
        {" zero ", true}, {"ZERO", true},   {"Zero      ", true},
        {"ZER O", false}, {"ZEROS", false}, {"", false},
    };
    for (const Case& c : cases) {
        // The comma in "7,5" converts to 7.5 just as a point would. A key that does not match
        // leaves ZERO at 0, yet its row still counts.
        const MachineParameters p = Load({{c.key, "7,5"}});
        EXPECT_EQ(p.ZERO, c.matches ? 7.5L : 0.0L) << "'" << c.key << "'";
        EXPECT_EQ(p.ParameterRowCount, 1);
    }
    // Cyrillic keys upper-case in Windows-1251 and match nothing, without error.
    EXPECT_EQ(Load({{"\xe7\xe5\xf0\xee", "x"}}).ParameterRowCount, 1);
}

TEST(MachineParameters, ZeroTakesPointOrComma) {
    for (const char* text : {"12.5", "12,5", " 12.5"})
        EXPECT_EQ(Load({{"ZERO", text}}).ZERO, 12.5L);
}

TEST(MachineParameters, LastRowOfAKeyWinsAndUnknownKeysCount) {
    const MachineParameters p =
        Load({{"MAX_L", "2000"}, {"FOO", "1"}, {"max_l ", "3000"}, {"QTY_IMPULS", "4000"}});
    EXPECT_EQ(p.MAX_L, "3000");
    EXPECT_EQ(p.ParameterRowCount, 4);
}

TEST(MachineParameters, ConversionErrorStopsTheLoadAtItsRow) {
    struct Case {
        ParameterRow bad;
        const char* message;
    } cases[] = {
        {{"QTY_IMPULS", "4k"}, "'4k' is not a valid integer value"},
        {{"delta", ""}, "'' is not a valid integer value"},
        {{"ZERO", "1.2.3"}, "'1,2,3' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        MachineParameters p;
        p.PWD = "old";
        const std::vector<ParameterRow> rows{{"MIN_L", "10"}, c.bad, {"PWD", "new"}};
        try {
            LoadParameterRows(p, rows, ParameterLoad::kAllKeys);
            ADD_FAILURE() << "no error for " << c.bad.value;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(p.MIN_L, "10");  // rows before it stand
        EXPECT_EQ(p.PWD, "old");   // rows after it are not read
        // The count is 2: the row before and the row that failed, but not the row after.
        EXPECT_EQ(p.ParameterRowCount, 2);
    }
}

TEST(MachineParameters, ReloadKeepsTheStartupSpeedDefault) {
    MachineParameters p;
    LoadParameterRows(p, std::vector<ParameterRow>{{"SpeedDefault", "900"}, {"delta", "1"}},
                      ParameterLoad::kAllKeys);
    // kKeepSpeedDefault skips SpeedDefault but still reads delta. The count covers only this load,
    // so it is two.
    LoadParameterRows(p, std::vector<ParameterRow>{{"SpeedDefault", "50"}, {"delta", "2"}},
                      ParameterLoad::kKeepSpeedDefault);
    EXPECT_EQ(p.SpeedDefault, "900");
    EXPECT_EQ(p.delta, 2);
    EXPECT_EQ(p.ParameterRowCount, 2);
}

TEST(MachineParameters, NumericKeysAreTheNumbersAndTheRangeBounds) {
    // MIN_L and MAX_L are stored as texts yet count as numeric, because they bound the range.
    // SpeedDefault and SpeedZero stay texts even though they hold digits.
    for (const char* key : {"ZERO", " min_l ", "MAX_L", "QTY_IMPULS", "delta", "ACC_BAL"})
        EXPECT_TRUE(IsNumericParameter(key)) << key;
    for (const char* key :
         {"PWD", "COMPORT", "SpeedZero", "SpeedDefault", "ENC_TYPE", "FOO", "ZER O"})
        EXPECT_FALSE(IsNumericParameter(key)) << key;
    // The key comparison uses the same trimming and case folding as the load, and a longer key
    // does not match.
    EXPECT_TRUE(IsParameterKey("  pwd ", "PWD"));
    EXPECT_FALSE(IsParameterKey("PWD2", "PWD"));
}

struct CheckCase {
    const char* key;
    const char* value;
    const char* refusal;  // nullptr: accepted
};

// What start-up could not read, or the station could not work with, is refused with the load's
// own message or one of its own; text keys and unknown keys pass whatever they hold.
TEST(MachineParameters, ANewValueIsCheckedAsTheStationWillReadIt) {
    const MachineParameters current =
        Load({{"MIN_L", "10"}, {"MAX_L", "3000"}, {"QTY_IMPULS", "4000"}});
    // A new MIN_L is compared with the current MAX_L, and a new MAX_L with the current MIN_L, so
    // "max_l" 9 is refused against MIN_L 10. With QTY_IMPULS 4000 the count is 800 per mm. 2684354
    // mm gives 2147483200, within 2147483647, while 2684355 mm gives 2147484000, beyond it.
    // Negative bounds and counts meet the same limit. "-0" is refused as zero, and 99999999999
    // fails as an integer.
    const CheckCase cases[] = {
        {"QTY_IMPULS", "8000", nullptr},
        {" qty_impuls ", "abc", "'abc' is not a valid integer value"},
        {"QTY_IMPULS", "0", "QTY_IMPULS не может быть равен 0"},
        {"QTY_IMPULS", "-0", "QTY_IMPULS не может быть равен 0"},
        {"QTY_IMPULS", "99999999999", "'99999999999' is not a valid integer value"},
        {"delta", "", "'' is not a valid integer value"},
        {"ZERO", "12.5", nullptr},
        {"ZERO", "1.2.3", "'1,2,3' is not a valid floating point value"},
        {"MIN_L", "1.5", "'1.5' is not a valid integer value"},
        {"MAX_L", "3000mm", "'3000mm' is not a valid integer value"},
        {"MIN_L", "3000", nullptr},  // both bounds are inside the range
        {"MIN_L", "3001", "MIN_L (3001) не может быть больше MAX_L (3000)"},
        {"max_l", "9", "MIN_L (10) не может быть больше MAX_L (9)"},
        {"MAX_L", "-5", "MIN_L (10) не может быть больше MAX_L (-5)"},
        // 3000 mm is 2400000 units per 4000; up to 3579139 the count of MAX_L fits 32 bits.
        {"QTY_IMPULS", "3579139", nullptr},
        {"QTY_IMPULS", "3579140",
         "MAX_L (3000 мм) при QTY_IMPULS 3579140 не помещается в 32-битный счёт единиц "
         "контроллера"},
        {"QTY_IMPULS", "-3579140",
         "MAX_L (3000 мм) при QTY_IMPULS -3579140 не помещается в 32-битный счёт единиц "
         "контроллера"},
        {"MAX_L", "2684354", nullptr},
        {"MAX_L", "2684355",
         "MAX_L (2684355 мм) при QTY_IMPULS 4000 не помещается в 32-битный счёт единиц "
         "контроллера"},
        {"MIN_L", "-2684355",
         "MIN_L (-2684355 мм) при QTY_IMPULS 4000 не помещается в 32-битный счёт единиц "
         "контроллера"},
        {"PWD", "new,pass", nullptr},
        {"COMPORT", "", nullptr},
        {"SpeedZero", "fast", nullptr},
        {"FOO", "abc", nullptr},
        {"ZER O", "abc", nullptr},  // a key the load does not match is not read
    };
    for (const CheckCase& c : cases) {
        try {
            CheckParameterValue(current, c.key, c.value);
            // Reaching this line means the value was accepted, which passes only for cases with no
            // refusal.
            EXPECT_EQ(c.refusal, nullptr) << c.key << " = " << c.value;
        } catch (const std::exception& e) {
            // When no refusal was expected, "(accepted)" stands as the wanted text, so the failure
            // shows the message that came instead.
            EXPECT_STREQ(e.what(), c.refusal ? c.refusal : "(accepted)")
                << c.key << " = " << c.value;
        }
    }
    // A bound that does not read as a whole number gives nothing to compare with.
    MachineParameters broken = current;
    broken.MAX_L = "abc";
    EXPECT_NO_THROW(CheckParameterValue(broken, "MIN_L", "5000"));
}

TEST(MachineParameters, AbsentKeysKeepZeroOrEmpty) {
    const MachineParameters p = Load({{"PWD", "x"}});
    EXPECT_EQ(p.QTY_IMPULS, 0);
    EXPECT_EQ(p.ZERO, 0.0L);
    EXPECT_TRUE(p.COMPORT.empty());
}

}  // namespace
