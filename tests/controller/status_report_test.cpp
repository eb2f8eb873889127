/*
 * Checks how the station reads controller status packets: which packets count as reports, how a
 * packet splits into lines, which items are read and in what order, and how a bad value stops
 * reading. Small builders make the expected StatusItem of each kind, with text only for the ID and
 * a zero value for it, and Read collects the items of one packet.
 */
#include "controller/status_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/convert_error.h"

namespace {

using Kind = StatusItem::Kind;

StatusItem In(std::int32_t v) {
    return {Kind::kInputWord, v, {}};
}
StatusItem Home(std::int32_t v) {
    return {Kind::kHomeOk, v, {}};
}
StatusItem Pos(std::int32_t v) {
    return {Kind::kPosition, v, {}};
}
StatusItem Id(std::string t) {
    return {Kind::kControllerId, 0, std::move(t)};
}

std::vector<StatusItem> Read(std::string_view packet) {
    std::vector<StatusItem> items;
    ReadStatusReport(packet, items);
    return items;
}

TEST(StatusReport, WhichPacketsAreReports) {
    // Leading blanks, line breaks and a NUL may precede the keyword, anything may follow it, the
    // match is case-sensitive, and any other leading character rejects the packet.
    struct Case {
        std::string packet;
        bool report;
    } cases[] = {
        {"GET_ALL;Pos=0", true},
        {" GET_ALL", true},
        {"\r\n\tGET_ALL;x", true},
        {"GET_ALLx", true},
        {"get_all;Pos=0", false},
        {"GET_AL", false},
        {"OK", false},
        {"", false},
        {"x GET_ALL", false},
        {std::string("\0GET_ALL", 8), true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsStatusReport(c.packet), c.report) << c.packet;
}

TEST(StatusReport, LinesSplitAtSemicolonsAndBreaksAndEndAtNul) {
    // A semicolon, CR LF, a lone CR or a lone LF each end a line, a final empty line is dropped, a
    // NUL ends the packet, and an empty packet has no lines.
    struct Case {
        std::string packet;
        std::vector<std::string_view> lines;
    } cases[] = {
        {"GET_ALL", {"GET_ALL"}},
        {"GET_ALL;", {"GET_ALL"}},
        {"a;b\r\nc\nd\re", {"a", "b", "c", "d", "e"}},
        {"a;;b", {"a", "", "b"}},
        {"a;\nb", {"a", "", "b"}},  // ";" is a CR LF of its own
        {"a\r;b", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
        {"a\r\n", {"a"}},
        {std::string("a;b\0;c", 6), {"a", "b"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitReportLines(c.packet), c.lines) << c.packet;
}

TEST(StatusReport, ItemsReadFromLastToFirst) {
    // Items come back last to first, and only exact-case keys are read. getIn takes five
    // characters, so 1234567 gives 12345, and home_ok takes one, so 12 gives 1. A Pos of more than
    // seven characters, sign included, is dropped whole. An ID is trimmed of blanks and cut to 30
    // characters.
    struct Case {
        std::string packet;
        std::vector<StatusItem> items;
    } cases[] = {
        {"GET_ALL;getIn=00000;home_ok=0;Pos=0;ID=CTLSIM-1",
         {Id("CTLSIM-1"), Pos(0), Home(0), In(0)}},
        {"GET_ALL;home_ok=1;Pos=10000", {Pos(10000), Home(1)}},
        // The first of two items is applied last and so prevails.
        {"GET_ALL;home_ok=1;home_ok=0", {Home(0), Home(1)}},
        {"GET_ALL", {}},
        {"GET_ALL;foo=1;GETIN=5;pos=3", {}},
        // Character positions: 6 of getIn and 8 of home_ok are not examined.
        {"GET_ALL;getIn:01010;home_okX7", {Home(7), In(1010)}},
        {"GET_ALL;getIn=1234567", {In(12345)}},
        {"GET_ALL;home_ok=12", {Home(1)}},
        {"GET_ALL; \tPos= -1234 \r\n", {Pos(-1234)}},
        {"GET_ALL;Pos=1234567", {Pos(1234567)}},
        {"GET_ALL;Pos=12345678", {}},  // 8 characters: ignored
        {"GET_ALL;Pos=-1234567", {}},  // 8 with the sign
        {"GET_ALL;Pos=abcdefgh", {}},  // ignored before it is read
        {"GET_ALL;ID=  Ctl 7  ", {Id("Ctl 7")}},
        {"GET_ALL;ID=" + std::string(40, 'x'), {Id(std::string(30, 'x'))}},
        {"GET_ALL;ID=", {Id("")}},
        {std::string("GET_ALL;Pos=5\0;Pos=x", 20), {Pos(5)}},
        {"GET_ALL\r\nhome_ok=1\nPos=8", {Pos(8), Home(1)}},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.packet), c.items) << c.packet;
}

TEST(StatusReport, BadValueStopsAtItsItemWithLaterItemsRead) {
    // Reading runs from the last item, so a bad value throws EConvertError quoting its text while
    // items after it in the packet are already in the list. In "home_ok=1;Pos=12a4;ID=A" only the
    // ID is kept, and a key with no "=" quotes an empty value.
    struct Case {
        std::string packet;
        const char* message;
        std::vector<StatusItem> before;
    } cases[] = {
        {"GET_ALL;home_ok=1;Pos=12a4;ID=A", "'12a4' is not a valid integer value", {Id("A")}},
        {"GET_ALL;Pos=5;home_ok;ID=A", "'' is not a valid integer value", {Id("A")}},
        {"GET_ALL;getIn=;Pos=5", "'' is not a valid integer value", {Pos(5)}},
        {"GET_ALL;Pos=;home_ok=1", "'' is not a valid integer value", {Home(1)}},
        {"GET_ALL;home_ok=x", "'x' is not a valid integer value", {}},
    };
    for (const Case& c : cases) {
        std::vector<StatusItem> items;
        try {
            ReadStatusReport(c.packet, items);
            ADD_FAILURE() << "no error for " << c.packet;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.packet;
        }
        // The list is checked after the error too, showing what the caller is left with.
        EXPECT_EQ(items, c.before) << c.packet;
    }
}

}  // namespace
