// The registry object on Windows: the system's registry. Writes held between BeginUpdate and
// EndUpdate are kept here and read back before the registry.

#include "platform/registry.h"

#include <cstring>
#include <vector>

#include "platform/reg_text.h"
#include "platform/win/held_writes.h"
#include "platform/win/windows_api.h"

namespace {

// The root key's handle; null for a name Windows does not have.
HKEY RootHandle(const std::string& root) {
    // The root names that are recognised, matched case-insensitively below; any other name gives
    // null, and every open under it then fails.
    static const struct {
        const char* name;
        HKEY key;
    } kRoots[] = {{"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                  {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                  {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                  {"HKEY_USERS", HKEY_USERS},
                  {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}};
    for (const auto& r : kRoots)
        if (_stricmp(r.name, root.c_str()) == 0) return r.key;
    return nullptr;
}

// An open key, closed with its owner.
struct Key {
    HKEY handle = nullptr;
    ~Key() {
        if (handle) RegCloseKey(handle);
    }
};

// Opens the key at path under the named root into key, or creates it when create is set; false for
// an unknown root or when the system call fails.
bool OpenRegistryKey(const std::string& root, const std::string& path, bool create, Key& key) {
    HKEY top = RootHandle(root);
    if (!top) return false;
    // Creating asks for both read and write access, while opening an existing key asks only for
    // read access.
    if (create)
        return RegCreateKeyExA(top, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                               &key.handle, nullptr) == ERROR_SUCCESS;
    return RegOpenKeyExA(top, path.c_str(), 0, KEY_READ, &key.handle) == ERROR_SUCCESS;
}

}  // namespace

class TRegistry::Backend {
  public:
    // One held write: integer selects whether text or number is the value written.
    struct Held {
        std::string keyPath, name;
        bool integer = false;
        std::string text;
        std::int32_t number = 0;
    };
    // Key paths and value names compare case-insensitively, and the newest matching write wins.
    const Held* Find(const std::string& keyPath, std::string_view name) const {
        const std::string valueName(name);
        return held.Last([&](const Held& h) {
            return _stricmp(h.keyPath.c_str(), keyPath.c_str()) == 0 &&
                   _stricmp(h.name.c_str(), valueName.c_str()) == 0;
        });
    }
    // Stores one write, creating its key when it is missing; false when the key cannot be opened
    // or the value cannot be set.
    bool Store(const std::string& root, const Held& write) const {
        Key key;
        if (!OpenRegistryKey(root, write.keyPath, true, key)) return false;
        if (write.integer) {
            // The signed number is stored as its 32-bit pattern, and ReadInteger casts it back, so
            // -1 is read back as -1.
            const DWORD value = static_cast<DWORD>(write.number);
            return RegSetValueExA(key.handle, write.name.c_str(), 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&value),
                                  sizeof value) == ERROR_SUCCESS;
        }
        // The size counts the terminating NUL, which is part of REG_SZ data.
        return RegSetValueExA(key.handle, write.name.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(write.text.c_str()),
                              static_cast<DWORD>(write.text.size() + 1)) == ERROR_SUCCESS;
    }
    // The value's type and data; false when the key or the value is missing.
    bool Query(const std::string& root, const std::string& keyPath, std::string_view name,
               DWORD& type, std::vector<BYTE>& data) const {
        Key key;
        if (!OpenRegistryKey(root, keyPath, false, key)) return false;
        const std::string valueName(name);
        // The first query asks only for the size, and the second reads that many bytes into data.
        DWORD size = 0;
        if (RegQueryValueExA(key.handle, valueName.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            return false;
        data.resize(size);
        return RegQueryValueExA(key.handle, valueName.c_str(), nullptr, &type, data.data(),
                                &size) == ERROR_SUCCESS;
    }
    // Checks the name, then holds the write while an update is open and stores it at once
    // otherwise.
    void Write(TRegistry& registry, const Held& write) {
        // Only the name is checked here; WriteString checks the text before it calls this.
        if (!RegStorableText(write.name)) FailRegistrySet(write.name);
        if (held.Hold(write)) return;
        if (!Store(registry.RootKey(), write)) FailRegistrySet(write.name);
    }

    THeldWrites<Held> held;
};

TRegistry::TRegistry(std::string fileName)
    : fileName_(std::move(fileName)), backend_(std::make_unique<Backend>()) {}

TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
    // Resolve gives the full path to open; with no path nothing is opened and false is returned.
    const std::optional<std::string> path = Resolve(key);
    Key handle;
    // The handle only proves that the key opens, and it closes on return; later calls reopen the
    // key by currentPath_, and a failed open leaves currentPath_ unchanged.
    if (!path || !OpenRegistryKey(rootKey_, *path, canCreate, handle)) return false;
    currentPath_ = *path;
    return true;
}

bool TRegistry::KeyExists(std::string_view key) {
    const std::optional<std::string> path = Resolve(key);
    Key handle;
    // Opens without creating, so testing for a key never makes one.
    return path && OpenRegistryKey(rootKey_, *path, false, handle);
}

bool TRegistry::ValueExists(std::string_view name) {
    // A held write makes a value exist before it reaches the registry.
    if (backend_->Find(currentPath_, name)) return true;
    DWORD type = 0;
    std::vector<BYTE> data;
    return backend_->Query(rootKey_, currentPath_, name, type, data);
}

std::string TRegistry::ReadString(std::string_view name) {
    if (const Backend::Held* h = backend_->Find(currentPath_, name)) {
        // A held integer read as text is a type error, as a stored REG_DWORD is below.
        if (h->integer) FailRegistryType(name);
        return h->text;
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    // A missing key or value reads as empty text, whereas ReadInteger fails for it.
    if (!backend_->Query(rootKey_, currentPath_, name, type, data)) return {};
    // REG_SZ and REG_EXPAND_SZ are both read as text, and the expandable kind is returned
    // unexpanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ) FailRegistryType(name);
    // Stored data may end in one NUL, several or none, and every trailing NUL is removed.
    std::string text(data.begin(), data.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

std::int32_t TRegistry::ReadInteger(std::string_view name) {
    if (const Backend::Held* h = backend_->Find(currentPath_, name)) {
        if (!h->integer) FailRegistryType(name);
        return h->number;
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!backend_->Query(rootKey_, currentPath_, name, type, data)) FailRegistryGet(name);
    // Only a REG_DWORD of exactly four bytes is read as an integer.
    if (type != REG_DWORD || data.size() != sizeof(DWORD)) FailRegistryType(name);
    DWORD value;
    std::memcpy(&value, data.data(), sizeof value);
    return static_cast<std::int32_t>(value);
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
    if (!RegStorableText(value)) FailRegistrySet(name);
    backend_->Write(*this, {currentPath_, std::string(name), false, std::string(value), 0});
    // EndUpdate reports any failed store under the name kept here.
    lastWritten_ = name;
}

void TRegistry::WriteInteger(std::string_view name, std::int32_t value) {
    backend_->Write(*this, {currentPath_, std::string(name), true, {}, value});
    lastWritten_ = name;
}

void TRegistry::BeginUpdate() {
    backend_->held.Begin();
}

void TRegistry::EndUpdate() {
    for (const auto& write : backend_->held.End())
        if (!backend_->Store(rootKey_, write)) FailRegistrySet(lastWritten_);
}

void TRegistry::CancelUpdate() {
    backend_->held.Cancel();
}
