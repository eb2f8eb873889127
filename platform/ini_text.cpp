/*
 * Keeps an INI text as a list of lines, each without its '\n' or a '\r' before it, and remembers
 * the line ending from the first line. FindSection finds a header by name without regard to ASCII
 * case; the section's body runs up to the next header. FindKey looks in that body for the first
 * line that has an '=' and is not a ';' comment. Find and Set are built on these two, and Content
 * joins the lines again. Set changes only the key's own line or adds new lines, so every other
 * line stays as it was.
 */
#include "platform/ini_text.h"

#include "text/ascii.h"

namespace {

// Strips spaces, tabs and '\r' at both ends; a line that is all blanks becomes empty.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The name of a section header line, or nothing for any other line.
std::optional<std::string_view> HeaderName(std::string_view line) {
    // The name is the text after '[' up to the first ']', trimmed. With no ']', find gives npos
    // and the whole rest is taken, so "[abc" names "abc".
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    return Trim(line.substr(0, line.find(']')));
}

// Both ends must hold the same quote, and there must be at least two characters, so a lone '"' is
// not quoted.
bool IsQuoted(std::string_view v) {
    return v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
}

std::string Unquote(std::string_view v) {
    if (IsQuoted(v)) v = v.substr(1, v.size() - 2);
    return std::string(v);
}

std::string Quoted(std::string_view v) {
    // Quotes are added only where reading would change the value. For example, " a" is stored as
    // "\" a\"", and "\"x\"" is stored as "\"\"x\"\"", from which Unquote strips one pair back to
    // "\"x\"".
    if (v.empty() || (Trim(v).size() == v.size() && !IsQuoted(v))) return std::string(v);
    return "\"" + std::string(v) + "\"";
}

}  // namespace

IniText::IniText(std::string_view content) {
    // CRLF is used only if the first '\n' has a '\r' before it; otherwise, and for empty content,
    // '\n' is kept.
    const auto firstBreak = content.find('\n');
    if (firstBreak != std::string_view::npos && firstBreak > 0 && content[firstBreak - 1] == '\r')
        eol_ = "\r\n";
    // A final line without a break is still kept, and a trailing '\n' adds no empty line: "a\nb\n"
    // gives two lines.
    while (!content.empty()) {
        const auto end = content.find('\n');
        std::string_view line = content.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    }
}

std::optional<IniText::Body> IniText::FindSection(std::string_view section) const {
    // The first matching header wins; later sections of the same name are never found.
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = HeaderName(lines_[i]);
        if (!name || !SameAscii(*name, section)) continue;
        size_t end = i + 1;
        while (end < lines_.size() && !HeaderName(lines_[end])) ++end;
        return Body{i + 1, end};
    }
    return std::nullopt;
}

std::optional<size_t> IniText::FindKey(const Body& body, std::string_view key) const {
    for (size_t i = body.begin; i < body.end; ++i) {
        std::string_view line = lines_[i];
        const auto eq = line.find('=');
        // A line with an '=' cannot trim to empty, so front() is valid here. A line that starts
        // with ';' is a comment even when it holds an '='.
        if (eq == std::string_view::npos || Trim(line).front() == ';') continue;
        if (SameAscii(Trim(line.substr(0, eq)), key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniText::Find(std::string_view section, std::string_view key) const {
    auto body = FindSection(section);
    if (!body) return std::nullopt;
    auto line = FindKey(*body, key);
    if (!line) return std::nullopt;
    std::string_view text = lines_[*line];
    // The value starts after the first '=', so any later '=' stays part of it.
    return Unquote(Trim(text.substr(text.find('=') + 1)));
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
    // The key is written as given, with no blanks around the '='.
    std::string line = std::string(key) + "=" + Quoted(value);
    auto body = FindSection(section);
    if (!body) {
        // A blank line is added to separate the new section, unless the text is empty or already
        // ends with a blank line.
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(std::move(line));
        return;
    }
    if (auto existing = FindKey(*body, key)) {
        lines_[*existing] = std::move(line);
        return;
    }
    // After the section's last line with content, so a blank line before the next header stays.
    size_t at = body->end;
    while (at > body->begin && Trim(lines_[at - 1]).empty()) --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

std::string IniText::Content() const {
    std::string out;
    // Every line gets the ending, the last one too, so "a\nb" comes back as "a\nb\n".
    for (const auto& line : lines_) out += line + eol_;
    return out;
}
