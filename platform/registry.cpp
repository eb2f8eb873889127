// What every backend of the registry object shares: key paths and the errors.

#include "platform/registry.h"

#include "platform/reg_text.h"

namespace {

std::string Quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

std::string_view TrimSeparators(std::string_view key) {
    while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
    return key;
}

// A key name that every store can hold (the POSIX store's header line among them).
bool UsableKey(std::string_view key) {
    // Rejects line breaks, an empty part (two backslashes in a row) and "]", which would end a
    // "[path]" header early.
    return RegStorableText(key) && key.find("\\\\") == std::string_view::npos &&
           key.find(']') == std::string_view::npos;
}

}  // namespace

void FailRegistryGet(std::string_view name) {
    throw ERegistryException("Failed to get data for " + Quoted(name));
}

void FailRegistryType(std::string_view name) {
    throw ERegistryException("Invalid data type for " + Quoted(name));
}

void FailRegistrySet(std::string_view name) {
    throw ERegistryException("Failed to set data for " + Quoted(name));
}

// Closes the key so the open path is not carried over to the new root.
void TRegistry::SetRootKey(std::string rootKey) {
    rootKey_ = std::move(rootKey);
    CloseKey();
}

// An empty relative path names the root itself; with the default root, "A\B" becomes
// "HKEY_CURRENT_USER\A\B".
std::string TRegistry::FullPath(std::string_view relative) const {
    return relative.empty() ? rootKey_ : rootKey_ + "\\" + std::string(relative);
}

std::optional<std::string> TRegistry::Resolve(std::string_view key) const {
    // A leading "\" makes the key absolute: "\A\B\" gives "A\B" whatever is open, while "C" with
    // "A\B" open gives "A\B\C".
    const bool absolute = !key.empty() && key.front() == '\\';
    std::string_view rest = TrimSeparators(key);
    std::string path;
    if (absolute || currentPath_.empty())
        path = rest;
    else
        path = rest.empty() ? currentPath_ : currentPath_ + "\\" + std::string(rest);
    // Checked after joining, so the whole resulting path is tested, whichever way it was reached.
    if (!UsableKey(path)) return std::nullopt;
    return path;
}
