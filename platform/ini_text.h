#pragma once
// The text of an INI file, kept line by line so that comments, blank lines, key order and lines
// we do not understand survive an edit. Sections and keys match without regard to ASCII letter
// case; the first of duplicates counts, as in the readers the files are shared with.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniText {
  public:
    explicit IniText(std::string_view content = {});

    // The value of `key` in `section`, blanks around it removed and one pair of enclosing
    // quotes dropped; nothing when the section or the key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const { return FindSection(section).has_value(); }
    // Replaces the key's line, or adds the key at the end of its section, or adds the section
    // at the end of the text. A value that would not read back as written (blanks at either
    // end, enclosing quotes) is written in double quotes.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // The text with every line ended the way the original's first line was.
    std::string Content() const;

  private:
    // Lines [begin, end) of a section's body; nothing when the section is missing.
    struct Body {
        size_t begin, end;
    };
    std::optional<Body> FindSection(std::string_view section) const;
    std::optional<size_t> FindKey(const Body& body, std::string_view key) const;

    std::vector<std::string> lines_;
    std::string eol_ = "\n";
};
