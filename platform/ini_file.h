#pragma once
// The INI-file object: strings and integers by section and key in a text file that any INI
// reader can open. Every write goes to the disk at once and replaces the file whole, so a
// crash while saving leaves the old file or the new one; between BeginUpdate and EndUpdate the
// writes are held and stored together. Reads see changes that another object or program made
// to the file in the meantime.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ini_text.h"
#include "platform/stored_document.h"

// A write that did not reach the file, or a name or value the file cannot hold (a line break
// would split the entry and could forge other keys).
class EIniFileException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TIniFile {
  public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return document_.Path(); }

    // `defaultValue` when the file, the section or the key is missing.
    std::string ReadString(std::string_view section, std::string_view ident,
                           std::string_view defaultValue);
    // Decimal, or hexadecimal after "$" or "0x"; `defaultValue` also when the text is not one.
    std::int32_t ReadInteger(std::string_view section, std::string_view ident,
                             std::int32_t defaultValue);
    bool SectionExists(std::string_view section) { return Current().HasSection(section); }
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, std::int32_t value);

    // Writes from here to the matching EndUpdate are stored in one replacement of the file.
    // CancelUpdate drops them instead. UpdateScope pairs these calls.
    void BeginUpdate() { document_.BeginBatch(); }
    void EndUpdate();
    void CancelUpdate() { document_.EndBatch(false); }

  private:
    const IniText& Current();
    [[noreturn]] void Fail(std::string_view ident, const std::string& reason) const;

    StoredDocument<IniText> document_;
};
