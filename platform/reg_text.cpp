/*
 * Parses registry-export text into an ordered list of keys and writes it back. The constructor
 * joins continued lines and hands each logical line to ParseLine. ParseLine either switches
 * current_ to a key added through AddKey, or records a value in that key. Value lines before any
 * kept header are dropped. AddKey places every parent ahead of its child, and Content writes keys
 * in list order.
 */
#include "platform/reg_text.h"

#include <cstdio>

#include "text/ascii.h"

namespace {

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Puts a backslash before each backslash and quote, so a"b is written as "a\"b".
std::string Escaped(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Reads a quoted string at the start of `s` and removes it from `s`; nothing when there is none.
std::optional<std::string> TakeQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        // A backslash takes the next character literally. A backslash as the last character leaves
        // the string unclosed, so nothing is read and `s` stays as it was.
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return std::nullopt;
}

std::optional<std::uint32_t> Dword(std::string_view data) {
    constexpr std::string_view prefix = "dword:";
    // Only "dword:" (any letter case) followed by exactly eight hex digits is an integer, so
    // "dword:2a" ends up as Other.
    if (data.size() != prefix.size() + 8 || !SameAscii(data.substr(0, prefix.size()), prefix))
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : data.substr(prefix.size())) {
        c = UpperAscii(c);
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return value;
}

std::string ValueLine(const RegValue& v) {
    std::string line = v.name.empty() ? "@" : Escaped(v.name);
    line += '=';
    if (v.kind == RegValue::String) return line + Escaped(v.text);
    if (v.kind == RegValue::Other) return line + v.raw;
    char hex[9];
    // Lower-case and zero-padded to eight digits, so 42 becomes 0000002a, which Dword reads back.
    std::snprintf(hex, sizeof hex, "%08x", v.number);
    return line + "dword:" + hex;
}

}  // namespace

bool RegStorableText(std::string_view text) {
    // The explicit length of 3 keeps the NUL in the set; a plain literal would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

RegValue* RegKey::Find(std::string_view name) {
    for (auto& v : values)
        if (SameAscii(v.name, name)) return &v;
    return nullptr;
}

const RegValue* RegKey::Find(std::string_view name) const {
    return const_cast<RegKey*>(this)->Find(name);
}

RegValue& RegKey::Add(std::string_view name) {
    // A name already present in any letter case gives the existing value, so a key never holds two
    // values of one name.
    if (RegValue* v = Find(name)) return *v;
    RegValue& added = values.emplace_back();
    added.name = name;
    return added;
}

RegText::RegText(std::string_view content) {
    std::string pending;  // a hex value continues on the next line after a trailing "\"
    while (!content.empty()) {
        const auto end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pending += pending.empty() ? line : Trim(line);
        // Only a value line (it has "=" and is not a header) continues on a trailing backslash,
        // and that backslash is dropped.
        if (!pending.empty() && pending.back() == '\\' && pending.find('=') != std::string::npos &&
            pending.front() != '[') {
            pending.pop_back();
            continue;
        }
        ParseLine(Trim(pending));
        pending.clear();
    }
    if (!pending.empty()) ParseLine(Trim(pending));
}

void RegText::ParseLine(std::string_view line) {
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[') {
        const auto close = line.rfind(']');
        std::string_view path =
            line.substr(1, close == std::string_view::npos ? line.npos : close - 1);
        // "[-path]" deletes a key on import; it holds nothing to keep here.
        current_ = path.empty() || path.front() == '-' ? npos : Index(AddKey(path));
        return;
    }
    if (current_ == npos) return;  // the file's format line, or values outside a kept key
    std::string name;
    // The default value is written as @; any other name must be quoted, and a line starting
    // otherwise is ignored.
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else if (auto quoted = TakeQuoted(line)) {
        name = *quoted;
    } else {
        return;
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') return;
    std::string_view data = Trim(line.substr(1));
    RegValue& v = keys_[current_].Add(name);
    // Quoted data is a string only when nothing but blanks follows the closing quote; otherwise it
    // is tried as a dword, else kept verbatim as Other.
    if (auto text = TakeQuoted(data); text && Trim(data).empty()) {
        v.kind = RegValue::String;
        v.text = *text;
    } else if (auto number = Dword(data)) {
        v.kind = RegValue::Integer;
        v.number = *number;
    } else {
        v.kind = RegValue::Other;
        v.raw = std::string(data);
    }
}

size_t RegText::Index(const RegKey& key) const {
    // Valid only for a reference into keys_ taken since the last push_back.
    return static_cast<size_t>(&key - keys_.data());
}

RegKey* RegText::FindKey(std::string_view path) {
    for (auto& k : keys_)
        if (SameAscii(k.path, path)) return &k;
    return nullptr;
}

const RegKey* RegText::FindKey(std::string_view path) const {
    return const_cast<RegText*>(this)->FindKey(path);
}

bool RegText::HasKey(std::string_view path) const {
    // Matches the key itself or any key continuing with "\" right after `path`, so "A\B" is found
    // through "A\B\C" but not through "A\BC".
    for (const auto& k : keys_)
        if (SameAscii(k.path, path) ||
            (k.path.size() > path.size() && k.path[path.size()] == '\\' &&
             SameAscii(std::string_view(k.path).substr(0, path.size()), path)))
            return true;
    return false;
}

RegKey& RegText::AddKey(std::string_view path) {
    if (RegKey* k = FindKey(path)) return *k;
    const auto parent = path.rfind('\\');
    // Recursion adds the parents first: "A\B\C" on an empty list yields A, A\B, A\B\C in that
    // order.
    if (parent != std::string_view::npos) AddKey(path.substr(0, parent));
    keys_.push_back(RegKey{std::string(path), {}});
    return keys_.back();
}

std::string RegText::Content() const {
    std::string out = "REGEDIT4\n";
    for (const auto& k : keys_) {
        out += "\n[" + k.path + "]\n";
        for (const auto& v : k.values) out += ValueLine(v) + "\n";
    }
    return out;
}
