// Reading columns of the current row as text, integer and floating value.
#include <gmock/gmock.h>

#include "settings_db_fixture.h"
#include "store/database_error.h"
#include "store/ib_field.h"
#include "text/convert_error.h"

namespace {

class FieldsTest : public SettingsDbTest {
  protected:
    void SetUp() override {
        SettingsDbTest::SetUp();
        // Fields(n) numbers the columns in their declared order: fixed 0, txt 1, whole 2, big 3,
        // money 4, dbl 5, nothing 6.
        ChangeData(transaction_, query_,
                   "create table kinds (fixed char(6), txt varchar(20), whole integer,"
                   " big bigint, money numeric(9,2), dbl double precision, nothing varchar(5))",
                   {});
        // The single row is built so that each reading has a case to test: 'ab' is padded to the
        // six places of char(6), ' -42' keeps its leading space, 5000000000 is beyond
        // std::int32_t, and the last column is NULL.
        ChangeData(transaction_, query_,
                   "insert into kinds values ('ab', ' -42', 42, 5000000000, 12.35, 7.25, null)",
                   {});
        query_.SetSQL("select * from kinds");
        query_.Open();
        // A fatal failure in SetUp stops the test before its body, so no test reads Fields from an
        // empty result.
        ASSERT_FALSE(query_.Eof());
    }
};

TEST_F(FieldsTest, EachKindReadsAsTextIntegerAndFloat) {
    struct Case {
        unsigned column;
        const char* text;
        std::int32_t integer;
        long double real;
    };
    // Text uses the decimal comma. Rounding to an integer gives 12 from 12.35 and 7 from 7.25.
    // Column 3 is left out here because its integer reading throws; it is checked after the loop
    // and in the failure test.
    const Case cases[] = {
        {1, " -42", -42, -42},  // a text column holding a number reads as one
        {2, "42", 42, 42},     {4, "12,35", 12, 12.35},  // a scaled number is what a double holds
        {5, "7,25", 7, 7.25L},                           // to an integer: nearest, ties to even
        {6, "", 0, 0},                                   // NULL
    };
    for (const Case& c : cases) {
        const TIBField field = query_.Fields(c.column);
        EXPECT_EQ(field.AsString(), c.text) << c.column;
        EXPECT_EQ(field.AsInteger(), c.integer) << c.column;
        // The comparison is exact: 12.35 is a double literal widened to long double, so AsFloat
        // must give that value, not the long double closest to 12.35.
        EXPECT_EQ(field.AsFloat(), c.real) << c.column;
    }
    // The bigint reads as text and as a float, but not as an integer.
    EXPECT_EQ(query_.Fields(3).AsString(), "5000000000");
    EXPECT_EQ(query_.Fields(3).AsFloat(), 5e9L);
    // NULL reads as "" and 0 in the case table, and only IsNull tells it apart from a stored empty
    // value.
    EXPECT_TRUE(query_.Fields(6).IsNull());
    EXPECT_FALSE(query_.Fields(0).IsNull());
}

TEST_F(FieldsTest, FixedWidthTextKeepsItsPadding) {
    // For char(6), 'ab' comes back with four trailing blanks.
    EXPECT_EQ(query_.Fields(0).AsString(), "ab    ");
}

// Each message quotes the field's text form with its padding. Column 3 fails as an integer because
// 5000000000 is greater than 2147483647.
TEST_F(FieldsTest, ConversionFailuresCarryTheFrameworkTexts) {
    struct Case {
        unsigned column;
        bool asInteger;
        const char* message;
    };
    const Case cases[] = {
        {0, true, "'ab    ' is not a valid integer value"},
        {0, false, "'ab    ' is not a valid floating point value"},
        {3, true, "'5000000000' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        try {
            if (c.asInteger)
                query_.Fields(c.column).AsInteger();
            else
                query_.Fields(c.column).AsFloat();
            // This is reached only when no exception is thrown. Only EConvertError is caught, so
            // any other exception also fails the test.
            ADD_FAILURE() << "converted column " << c.column;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// A text column converts to a float only with a decimal comma: '12,5' gives 12.5, and '12.5'
// throws.
TEST_F(FieldsTest, TextColumnsReadAsFloatWithTheDecimalComma) {
    ChangeData(transaction_, query_, "update kinds set txt = '12,5', nothing = '12.5'", {});
    query_.SetSQL("select txt, nothing from kinds");
    query_.Open();
    EXPECT_EQ(query_.Fields(0).AsFloat(), 12.5L);
    EXPECT_THROW(query_.Fields(1).AsFloat(), EConvertError);
}

// Seven columns give valid indices 0..6, so 7 throws. After Next moves past the only row, even
// column 0 throws, and a further Next leaves Eof set without throwing.
TEST_F(FieldsTest, NoSuchColumnAndNoRowAreErrors) {
    EXPECT_EQ(query_.FieldCount(), 7u);
    EXPECT_THROW(query_.Fields(7), EDatabaseError);
    query_.Next();
    EXPECT_TRUE(query_.Eof());
    EXPECT_THROW(query_.Fields(0), EDatabaseError);
    query_.Next();  // stays at end
    EXPECT_TRUE(query_.Eof());
}

}  // namespace
