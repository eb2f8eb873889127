#pragma once
// The registry object: a hierarchy of keys holding typed values (strings and 32-bit integers),
// kept in a file of its own in the registry export format. Open a key, then read and write
// values by name in it. Every write replaces the file whole, so a crash while saving leaves the
// old file or the new one; between BeginUpdate and EndUpdate the writes are held and stored
// together. Reads see changes made to the file in the meantime.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/reg_text.h"
#include "platform/stored_document.h"

// "Failed to get data for '%s'", "Invalid data type for '%s'", "Failed to set data for '%s'".
class ERegistryException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TRegistry {
  public:
    // `fileName` is the store; it need not exist until the first write.
    explicit TRegistry(std::string fileName);

    const std::string& FileName() const { return document_.Path(); }
    // The top of every path, "HKEY_CURRENT_USER" unless changed; changing it closes the key.
    const std::string& RootKey() const { return rootKey_; }
    void SetRootKey(std::string rootKey);

    // Opens `key` ("Software\Firm\Program"), relative to the open key unless it starts with
    // "\". With `canCreate` a missing key is created and stored; without, it is not opened.
    bool OpenKey(std::string_view key, bool canCreate);
    void CloseKey() { currentPath_.clear(); }
    // The open key below the root, empty when none is open (values then live in the root).
    const std::string& CurrentPath() const { return currentPath_; }
    bool KeyExists(std::string_view key);
    bool ValueExists(std::string_view name);

    // A missing value reads as the empty text; a value of another type fails.
    std::string ReadString(std::string_view name);
    // A missing or unreadable value fails, as does a value of another type.
    std::int32_t ReadInteger(std::string_view name);
    void WriteString(std::string_view name, std::string_view value);
    void WriteInteger(std::string_view name, std::int32_t value);

    // Writes from here to the matching EndUpdate are stored in one replacement of the file;
    // a failing EndUpdate names the last value written. CancelUpdate drops them instead.
    void BeginUpdate() { document_.BeginBatch(); }
    void EndUpdate();
    void CancelUpdate() { document_.EndBatch(false); }

  private:
    std::string FullPath(std::string_view relative) const;
    std::string Resolve(std::string_view key) const;
    const RegValue* Lookup(std::string_view name);
    template <typename Edit>
    void Store(std::string_view name, Edit edit);

    StoredDocument<RegText> document_;
    std::string rootKey_ = "HKEY_CURRENT_USER";
    std::string currentPath_;
    std::string lastWritten_;
};
