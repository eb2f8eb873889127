// CSV cells that a spreadsheet cannot turn into a formula.

#include "text/csv.h"

#include <gtest/gtest.h>

namespace {

struct CellCase {
    const char* value;
    TCsvCell kind;
    const char* cell;
};

const CellCase kCells[] = {
    // Text that a spreadsheet would run is shown as text.
    {"=HYPERLINK(\"http://x\",\"a\")", TCsvCell::kText, "\"'=HYPERLINK(\"\"http://x\"\",\"\"a\"\")\""},
    {"+1", TCsvCell::kText, "'+1"},
    {"-2+3", TCsvCell::kText, "'-2+3"},
    {"@SUM(1)", TCsvCell::kText, "'@SUM(1)"},
    {"\t=1+1", TCsvCell::kText, "'\t=1+1"},
    {"\r=1+1", TCsvCell::kText, "\"'\r=1+1\""},
    // Only the first character counts; ordinary text stays as it is.
    {"Импост =1", TCsvCell::kText, "Импост =1"},
    {"", TCsvCell::kText, ""},
    // Numbers stay numbers.
    {"-2,5", TCsvCell::kNumber, "-2,5"},
    {"12,2", TCsvCell::kNumber, "12,2"},
    // Quoted whenever a separator, a quote or a line break is inside, each alone.
    {"a;b", TCsvCell::kText, "\"a;b\""},
    {"say \"hi\"", TCsvCell::kText, "\"say \"\"hi\"\"\""},
    {"two\nlines", TCsvCell::kText, "\"two\nlines\""},
    {"two\rlines", TCsvCell::kText, "\"two\rlines\""},
};

TEST(CsvCell, NeutralisesFormulasQuotesWhatNeedsItAndLeavesNumbers) {
    for (const CellCase& c : kCells) EXPECT_EQ(CsvCell(c.value, c.kind), c.cell) << c.value;
}

}  // namespace
