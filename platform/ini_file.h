#pragma once
// The INI-file object: strings and integers by section and key in a text file that any INI
// reader can open. Every write goes to the disk at once; between BeginUpdate and EndUpdate the
// writes are held and stored together at the end. Reads see changes that another object or
// program made to the file in the meantime. On Windows the system's profile functions read and
// write the file; the POSIX backend replaces the file whole at each write, so a crash while
// saving leaves the old file or the new one.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/update_scope.h"

// A write that did not reach the file, or a name or value the file cannot hold (a line break
// would split the entry and could forge other keys).
class EIniFileException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TIniFile {
  public:
    explicit TIniFile(std::string fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    // `defaultValue` when the file, the section or the key is missing.
    std::string ReadString(std::string_view section, std::string_view ident,
                           std::string_view defaultValue);
    // Decimal, or hexadecimal after "$" or "0x"; `defaultValue` also when the text is not one.
    std::int32_t ReadInteger(std::string_view section, std::string_view ident,
                             std::int32_t defaultValue);
    bool SectionExists(std::string_view section);
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, std::int32_t value);

    // Writes from here to the matching EndUpdate are stored together. CancelUpdate drops them
    // instead. UpdateScope pairs these calls.
    void BeginUpdate();
    void EndUpdate();
    void CancelUpdate();

  private:
    class Backend;  // the file as the system's backend keeps it
    [[noreturn]] void Fail(std::string_view ident, const std::string& reason) const;

    std::string fileName_;
    std::unique_ptr<Backend> backend_;
};

// Why a section, key and value cannot be stored so that they read back as written (a line break
// would split the entry and could forge other keys); nothing when they can.
std::optional<std::string> IniUnstorable(std::string_view section, std::string_view ident,
                                         std::string_view value);
// An INI integer: decimal, or hexadecimal after "$" or "0x"; nothing when the text is not one.
std::optional<std::int32_t> IniInteger(std::string_view text);
