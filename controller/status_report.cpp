/*
 * Recognises status-report packets, cuts them into lines at ";", CR, LF or CR LF, and turns items
 * with known prefixes into StatusItems. Each value is taken from fixed character positions,
 * counted from 1, then trimmed. Every value except the ID text is read as a 32-bit integer.
 */
#include "controller/status_report.h"

#include "controller/commands.h"
#include "text/numtext.h"
#include "text/trim.h"

namespace {

constexpr std::size_t kMaxPosDigits = 7;

// Characters first..first+count-1, counted from 1; shorter when the item ends before.
std::string_view Chars(std::string_view item, std::size_t first, std::size_t count) {
    // An item too short to reach the start position gives an empty value: "Pos" has 3 characters,
    // fewer than 5.
    if (item.size() < first) return {};
    return item.substr(first - 1, count);
}

bool IsBreak(char c) {
    return c == '\r' || c == '\n' || c == ';';
}

void ReadItem(std::string_view item, std::vector<StatusItem>& items) {
    using Kind = StatusItem::Kind;
    if (item.starts_with("getIn")) {
        // In "getIn=00000", characters 7 to 11 are the five digits after "getIn=".
        items.push_back({Kind::kInputWord, ParseInt32(Trim(Chars(item, 7, 5))), {}});
    } else if (item.starts_with("home_ok")) {
        // In "home_ok=1", character 9 is the flag digit after "home_ok=".
        items.push_back({Kind::kHomeOk, ParseInt32(Trim(Chars(item, 9, 1))), {}});
    } else if (item.starts_with("Pos")) {
        std::string_view value = Trim(Chars(item, 5, 30));
        // The trimmed value is dropped without parsing when it is longer than 7 characters; a sign
        // counts, so "-1234567" is dropped.
        if (value.size() > kMaxPosDigits) return;
        items.push_back({Kind::kPosition, ParseInt32(value), {}});
    } else if (item.starts_with("ID=")) {
        items.push_back({Kind::kControllerId, 0, std::string(Trim(Chars(item, 4, 30)))});
    }
}

}  // namespace

bool IsStatusReport(std::string_view packet) {
    return Trim(packet).starts_with(kw::kGetAll);
}

std::vector<std::string_view> SplitReportLines(std::string_view packet) {
    // Anything from the first NUL on is ignored; with no NUL, find gives npos and the whole packet
    // stays.
    packet = packet.substr(0, packet.find('\0'));
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < packet.size(); ++i) {
        if (!IsBreak(packet[i])) continue;
        lines.push_back(packet.substr(begin, i - begin));
        // A ";" stands for CR LF, so it never pairs with a following LF.
        if (packet[i] == '\r' && i + 1 < packet.size() && packet[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    // For "A;B\r\n", the loop yields "A" and "B", and begin then equals the size, so no empty line
    // follows.
    if (begin < packet.size()) lines.push_back(packet.substr(begin));
    return lines;
}

void ReadStatusReport(std::string_view packet, std::vector<StatusItem>& items) {
    items.clear();
    const std::vector<std::string_view> lines = SplitReportLines(packet);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) ReadItem(Trim(*it), items);
}
