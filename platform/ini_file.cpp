// What every backend of the INI-file object shares: what a file can hold, and how it reads
// integers.

#include "platform/ini_file.h"

#include "text/convert_error.h"
#include "text/numtext.h"

namespace {

bool HasAny(std::string_view s, std::string_view chars) {
    return s.find_first_of(chars) != std::string_view::npos;
}

// The length is given as 3 so that the NUL counts as a character; built from the literal alone,
// the view would end at the NUL and leave it out.
const std::string_view kLineBreaks("\r\n\0", 3);

// Eight digits at most, so the value always fits in 32 bits. The bits are built unsigned and then
// cast, so "FFFFFFFF" gives -1.
std::optional<std::int32_t> HexInteger(std::string_view digits) {
    // An empty digit string fails, so "$" alone is not a number.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return std::nullopt;
        // Each digit shifts in four bits: "1F" goes 0, then 1, then 0x1F = 31.
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::string> IniUnstorable(std::string_view section, std::string_view ident,
                                         std::string_view value) {
    // A section header ends at its first ']', so a ']' inside the name would cut the name short
    // when it is read back.
    if (HasAny(section, kLineBreaks) || HasAny(section, "]")) return "invalid section name";
    // The key ends at the first '=' on the line. A leading '[' would read as a header and a
    // leading ';' as a comment, and blanks at either end are trimmed when the line is read. An
    // empty name is refused too.
    if (ident.empty() || HasAny(ident, kLineBreaks) || HasAny(ident, "=") || ident.front() == '[' ||
        ident.front() == ';' || ident.front() == ' ' || ident.front() == '\t' ||
        ident.back() == ' ' || ident.back() == '\t')
        return "invalid key name";
    if (HasAny(value, kLineBreaks)) return "the value holds a line break";
    return std::nullopt;
}

std::optional<std::int32_t> IniInteger(std::string_view text) {
    // "0x" needs at least one digit after it; "0x" alone goes on to ParseInt32.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return HexInteger(text.substr(2));
    if (!text.empty() && text[0] == '$') return HexInteger(text.substr(1));
    // ParseInt32 reports bad text by throwing EConvertError, and the exception becomes an empty
    // result here.
    try {
        return ParseInt32(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// The message names the key and the file; this is declared noreturn, so callers need no return
// after it.
void TIniFile::Fail(std::string_view ident, const std::string& reason) const {
    throw EIniFileException("Unable to write '" + std::string(ident) + "' to " + FileName() + ": " +
                            reason);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view ident,
                                   std::int32_t defaultValue) {
    const std::string none = "\x01";  // no file, section or key gives this back
    const std::string text = ReadString(section, ident, none);
    if (text == none) return defaultValue;
    // Text that is present but is not an integer also gives defaultValue.
    return IniInteger(text).value_or(defaultValue);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, std::int32_t value) {
    WriteString(section, ident, FormatInteger(value));
}
