/*
 * Implements the registry object over the text store held in document_. Key names are resolved
 * below the open key and checked with UsableKey. FullPath then prefixes them with the root before
 * document_ is asked. Every read calls Load and then searches document_.Current(). Every write
 * goes through Store, which hands document_.Change an edit that adds the key and the value, and
 * records the name for a failing EndUpdate.
 */
#include "platform/registry.h"

namespace {

std::string Quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

[[noreturn]] void FailGet(std::string_view name) {
    throw ERegistryException("Failed to get data for " + Quoted(name));
}
[[noreturn]] void FailType(std::string_view name) {
    throw ERegistryException("Invalid data type for " + Quoted(name));
}
[[noreturn]] void FailSet(std::string_view name) {
    throw ERegistryException("Failed to set data for " + Quoted(name));
}

std::string_view TrimSeparators(std::string_view key) {
    while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
    return key;
}

// A key name that the store's header line can hold.
bool UsableKey(std::string_view key) {
    return RegStorableText(key) && key.find("\\\\") == std::string_view::npos &&
           key.find(']') == std::string_view::npos;
}

}  // namespace

TRegistry::TRegistry(std::string fileName) : document_(std::move(fileName)) {}

void TRegistry::SetRootKey(std::string rootKey) {
    rootKey_ = std::move(rootKey);
    CloseKey();
}

std::string TRegistry::FullPath(std::string_view relative) const {
    return relative.empty() ? rootKey_ : rootKey_ + "\\" + std::string(relative);
}

std::string TRegistry::Resolve(std::string_view key) const {
    const bool absolute = !key.empty() && key.front() == '\\';
    std::string_view rest = TrimSeparators(key);
    if (absolute || currentPath_.empty()) return std::string(rest);
    return rest.empty() ? currentPath_ : currentPath_ + "\\" + std::string(rest);
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
    const std::string path = Resolve(key);
    // A refused name or a failed Load makes the key unopenable, without an exception.
    if (!UsableKey(path) || !document_.Load()) return false;
    if (!document_.Current().HasKey(FullPath(path))) {
        if (!canCreate) return false;
        // Only with canCreate is the missing key added, parents included; if the change fails, the
        // open key stays as it was.
        if (!document_.Change([&](RegText& text) { text.AddKey(FullPath(path)); })) return false;
    }
    currentPath_ = path;
    return true;
}

bool TRegistry::KeyExists(std::string_view key) {
    const std::string path = Resolve(key);
    return UsableKey(path) && document_.Load() && document_.Current().HasKey(FullPath(path));
}

const RegValue* TRegistry::Lookup(std::string_view name) {
    // Unlike the existence checks, a failed Load here throws, so ReadString and ReadInteger fail
    // instead of reading as missing.
    if (!document_.Load()) FailGet(name);
    const RegKey* key = document_.Current().FindKey(FullPath(currentPath_));
    // A key that is not listed reads as having no values.
    return key ? key->Find(name) : nullptr;
}

bool TRegistry::ValueExists(std::string_view name) {
    // Load is tried first, so a failed load answers false instead of throwing inside Lookup.
    return document_.Load() && Lookup(name) != nullptr;
}

std::string TRegistry::ReadString(std::string_view name) {
    const RegValue* v = Lookup(name);
    if (!v) return {};
    if (v->kind != RegValue::String) FailType(name);
    return v->text;
}

std::int32_t TRegistry::ReadInteger(std::string_view name) {
    const RegValue* v = Lookup(name);
    if (!v) FailGet(name);
    if (v->kind != RegValue::Integer) FailType(name);
    // The stored 32 bits are read back as two's complement: dword:ffffffff gives -1.
    return static_cast<std::int32_t>(v->number);
}

template <typename Edit>
void TRegistry::Store(std::string_view name, Edit edit) {
    const std::string path = FullPath(currentPath_);
    // A name with a line break is refused before the store is touched. AddKey writes into the open
    // key, adding it when it is not listed.
    if (!RegStorableText(name) ||
        !document_.Change([&](RegText& text) { edit(text.AddKey(path).Add(name)); }))
        FailSet(name);
    // Set only after a successful change, so EndUpdate names the last value actually written.
    lastWritten_ = name;
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
    // Text with a line break has no quoted form, so the write fails.
    if (!RegStorableText(value)) FailSet(name);
    Store(name, [&](RegValue& v) {
        v.kind = RegValue::String;
        v.text = value;
    });
}

void TRegistry::WriteInteger(std::string_view name, std::int32_t value) {
    Store(name, [&](RegValue& v) {
        v.kind = RegValue::Integer;
        // -1 is stored as 0xffffffff and written as dword:ffffffff.
        v.number = static_cast<std::uint32_t>(value);
    });
}

void TRegistry::EndUpdate() {
    if (!document_.EndBatch(true)) FailSet(lastWritten_);
}
