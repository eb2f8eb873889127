#pragma once
// The registry object: a hierarchy of keys holding typed values (strings and 32-bit integers).
// Open a key, then read and write values by name in it. Between BeginUpdate and EndUpdate the
// writes are held and stored together at the end. On Windows it is the system's registry. The
// POSIX backend keeps it in a file of its own in the registry export format, replaced whole at
// every write (a crash while saving leaves the old file or the new one), and reads see changes
// made to the file in the meantime.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/update_scope.h"

// "Failed to get data for '%s'", "Invalid data type for '%s'", "Failed to set data for '%s'".
class ERegistryException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TRegistry {
  public:
    // `fileName` is the store of the POSIX backend; it need not exist until the first write.
    // Windows keeps the values in its registry and does not use it.
    explicit TRegistry(std::string fileName);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    const std::string& FileName() const { return fileName_; }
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

    // Writes from here to the matching EndUpdate are stored together; a failing EndUpdate
    // names the last value written. CancelUpdate drops them instead.
    void BeginUpdate();
    void EndUpdate();
    void CancelUpdate();

  private:
    class Backend;  // the store as the system's backend keeps it
    std::string FullPath(std::string_view relative) const;
    // The path of `key` below the root: relative to the open key unless it starts with "";
    // nothing when no store could hold the name.
    std::optional<std::string> Resolve(std::string_view key) const;

    std::string fileName_;
    std::unique_ptr<Backend> backend_;
    std::string rootKey_ = "HKEY_CURRENT_USER";
    std::string currentPath_;
    std::string lastWritten_;
};

// The registry object's errors, named after the value.
[[noreturn]] void FailRegistryGet(std::string_view name);
[[noreturn]] void FailRegistryType(std::string_view name);
[[noreturn]] void FailRegistrySet(std::string_view name);
