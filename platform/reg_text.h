#pragma once
// The registry store's file: the text format of registry exports ("REGEDIT4", one
// "[ROOT\path]" header per key, then "name"="text" or "name"=dword:0000002a lines), so the file
// can be read by eye, edited, and imported on a Windows station. Values of any other type are
// kept as they were written and read as a type mismatch.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RegValue {
    enum Kind { String, Integer, Other };
    std::string name;  // empty for the key's default value ("@")
    Kind kind = String;
    std::string text;          // String
    std::uint32_t number = 0;  // Integer
    std::string raw;           // Other: the data as it stood after "="
};

struct RegKey {
    std::string path;  // the full path, root key first, parts joined by "\"
    std::vector<RegValue> values;

    // Key paths and value names match without regard to ASCII letter case.
    RegValue* Find(std::string_view name);
    const RegValue* Find(std::string_view name) const;
    RegValue& Add(std::string_view name);
};

class RegText {
  public:
    explicit RegText(std::string_view content = {});

    RegKey* FindKey(std::string_view path);
    const RegKey* FindKey(std::string_view path) const;
    // True also when only keys below `path` are listed.
    bool HasKey(std::string_view path) const;
    // The key, added with every missing key above it (as an export lists them) when absent.
    RegKey& AddKey(std::string_view path);
    std::string Content() const;

  private:
    static constexpr size_t npos = static_cast<size_t>(-1);
    void ParseLine(std::string_view line);
    size_t Index(const RegKey& key) const;
    std::vector<RegKey> keys_;
    size_t current_ = npos;  // while parsing: the key the value lines belong to
};

// Whether a string can be written in the quoted form (it cannot hold a line break).
bool RegStorableText(std::string_view text);
