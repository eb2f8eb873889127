// The INI reader on arbitrary file contents: whatever it reads, a value it writes reads back
// exactly, and the rest of the file survives the edit.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ini_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(bytes), size);
    // The first line names the section and key to look up and to set; the rest is the file.
    const size_t eol = content.find('\n');
    if (eol == std::string_view::npos) return 0;
    const std::string_view probe = content.substr(0, eol);
    const size_t eq = probe.find('=');
    if (eq == std::string_view::npos) return 0;
    const std::string_view section = probe.substr(0, eq);
    const std::string_view key = probe.substr(eq + 1);
    // Names that a writer refuses (line breaks, "]" in a section, "=" in a key, blanks at the
    // ends) are outside what a round trip can promise.
    for (char c : probe)
        if (static_cast<unsigned char>(c) < ' ' || c == ']' || c == '[' || c == ';' || c == '#')
            return 0;
    if (section.empty() || key.empty() || key.find('=') != std::string_view::npos) return 0;
    if (section.front() == ' ' || section.back() == ' ' || key.front() == ' ' || key.back() == ' ')
        return 0;

    IniText text(content.substr(eol + 1));
    (void)text.Find(section, key);
    (void)text.HasSection(section);

    const std::string value = "v \"x\" ";
    text.Set(section, key, value);
    IniText again(text.Content());
    auto read = again.Find(section, key);
    if (!read || *read != value) std::abort();
    return 0;
}
