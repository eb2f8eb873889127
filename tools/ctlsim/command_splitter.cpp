/*
 * Finds command boundaries in unterminated input by scanning for the known keywords. Each keyword
 * start is a cut, and a keyword without a value adds a second cut right after itself.
 * SplitCommands turns the cuts into commands and holds the last piece back unless the line is
 * quiet. ParseCommand reuses the same keyword lookup on a single command.
 */
#include "command_splitter.h"

#include <array>

namespace {

struct Keyword {
    std::string_view text;
    bool takesValue;
};

// No keyword is a prefix of another, so the first match at a position is the only one.
constexpr std::array<Keyword, 11> kKeywords{{
    {"setZERO", true},
    {"setSpeed", true},
    {"setAccel", true},
    {"setjitter", true},
    {"EncDis", true},
    {"EndstT", true},
    {"ACC_BAL", true},
    {"DIRECTION", true},
    {"setPos", true},
    {"goHOME", false},
    {"GET_ALL", false},
}};

const Keyword* KeywordAt(std::string_view s, std::size_t pos) {
    for (const Keyword& k : kKeywords)
        if (s.substr(pos).starts_with(k.text)) return &k;
    return nullptr;
}

// Offsets where a command begins or ends, in increasing order, starting with 0.
std::vector<std::size_t> Boundaries(std::string_view s) {
    std::vector<std::size_t> cuts{0};
    auto cut = [&](std::size_t at) {
        // Equal cuts are pushed once. For "goHOMEsetPos5" the cuts are 0 and 6, where 6 is both
        // the end of goHOME and the start of setPos. This gives "goHOME" with the rest "setPos5",
        // and no empty command between them.
        if (cuts.back() != at) cuts.push_back(at);
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const Keyword* k = KeywordAt(s, i);
        if (!k) {
            // Bytes before the first keyword stay in the piece that starts at 0.
            ++i;
            continue;
        }
        cut(i);
        i += k->text.size();
        if (!k->takesValue) cut(i);
    }
    return cuts;
}

}  // namespace

SplitResult SplitCommands(std::string_view pending, bool lineQuiet) {
    SplitResult out;
    const std::vector<std::size_t> cuts = Boundaries(pending);
    for (std::size_t n = 0; n + 1 < cuts.size(); ++n)
        out.commands.emplace_back(pending.substr(cuts[n], cuts[n + 1] - cuts[n]));
    std::string_view tail = pending.substr(cuts.back());
    if (tail.empty()) return out;
    if (lineQuiet)
        out.commands.emplace_back(tail);
    else
        out.rest = std::string(tail);
    return out;
}

ParsedCommand ParseCommand(std::string_view command) {
    const Keyword* k = KeywordAt(command, 0);
    if (!k) return {{}, command};
    return {k->text, command.substr(k->text.size())};
}
