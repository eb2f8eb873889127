#pragma once
// The controller's status report: a packet (the text between "<" and ">") that begins with
// "GET_ALL" and lists items separated by ";" or line breaks, for example
// "GET_ALL;getIn=00000;home_ok=1;Pos=10000;ID=CTL-7".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// True when the packet, with blanks and control characters removed from both ends, begins with
// exactly "GET_ALL"; every other packet is a free-text message.
bool IsStatusReport(std::string_view packet);

// What one item of a report says.
struct StatusItem {
    enum class Kind {
        kInputWord,     // "getIn": characters 7 to 11
        kHomeOk,        // "home_ok": character 9
        kPosition,      // "Pos": characters 5 to 34, controller units
        kControllerId,  // "ID=": characters 4 to 33
    };
    Kind kind;
    std::int32_t number = 0;  // the integer kinds
    std::string text;         // kControllerId

    bool operator==(const StatusItem&) const = default;
};

// The items of a status report in the order they take effect: from the last item of the packet
// to the first, so the occurrence nearest the start of the packet is applied last and prevails.
// Items with another prefix, and Pos values of 8 characters or more, yield nothing.
//
// A getIn, home_ok or Pos value that is not a decimal integer throws EConvertError at that
// item; `items` then holds the items examined before it, whose effects stand.
void ReadStatusReport(std::string_view packet, std::vector<StatusItem>& items);

// The lines of a report: every ";" is a line break, as are CR, LF and CR LF; a final break adds
// no empty line; a NUL ends the report.
std::vector<std::string_view> SplitReportLines(std::string_view packet);
