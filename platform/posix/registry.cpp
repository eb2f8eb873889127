// The registry object on POSIX: a registry export file held as a parsed document and replaced
// whole.

#include "platform/registry.h"

#include "platform/posix/stored_document.h"
#include "platform/reg_text.h"

// Holds the parsed export file, so the public registry class needs only a forward declaration of
// it.
class TRegistry::Backend {
  public:
    explicit Backend(const std::string& fileName) : document(fileName) {}
    StoredDocument<RegText> document;
};

namespace {

// A Load failure goes to FailRegistryGet. A missing key or value gives null, which callers treat
// as "absent".
const RegValue* Lookup(StoredDocument<RegText>& document, const std::string& keyPath,
                       std::string_view name) {
    if (!document.Load()) FailRegistryGet(name);
    const RegKey* key = document.Current().FindKey(keyPath);
    return key ? key->Find(name) : nullptr;
}

template <typename Edit>
void Store(StoredDocument<RegText>& document, const std::string& keyPath, std::string_view name,
           Edit edit) {
    // Both the value name and the edit must pass. RegStorableText rejects the name before the file
    // is touched, and Change fails when the file cannot be read or written. AddKey creates the key
    // path when it is missing, so writing to a key that was never opened still works.
    if (!RegStorableText(name) ||
        !document.Change([&](RegText& text) { edit(text.AddKey(keyPath).Add(name)); }))
        FailRegistrySet(name);
}

}  // namespace

// fileName_ must be declared before backend_ in the class: members are initialized in declaration
// order, and backend_ reads the moved-into fileName_.
TRegistry::TRegistry(std::string fileName)
    : fileName_(std::move(fileName)), backend_(std::make_unique<Backend>(fileName_)) {}

TRegistry::~TRegistry() = default;

// currentPath_ changes only on success, so a failed open leaves later reads and writes on the
// previous key. With canCreate, a missing key is added and stored at once, or held when inside an
// update.
bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
    const std::optional<std::string> path = Resolve(key);
    auto& document = backend_->document;
    if (!path || !document.Load()) return false;
    if (!document.Current().HasKey(FullPath(*path))) {
        if (!canCreate) return false;
        if (!document.Change([&](RegText& text) { text.AddKey(FullPath(*path)); })) return false;
    }
    currentPath_ = *path;
    return true;
}

bool TRegistry::KeyExists(std::string_view key) {
    const std::optional<std::string> path = Resolve(key);
    auto& document = backend_->document;
    return path && document.Load() && document.Current().HasKey(FullPath(*path));
}

bool TRegistry::ValueExists(std::string_view name) {
    // The Load check comes first, so an unreadable file gives false here instead of reaching
    // FailRegistryGet inside Lookup. The second Load inside Lookup then costs only a stamp
    // comparison.
    return backend_->document.Load() &&
           Lookup(backend_->document, FullPath(currentPath_), name) != nullptr;
}

std::string TRegistry::ReadString(std::string_view name) {
    const RegValue* v = Lookup(backend_->document, FullPath(currentPath_), name);
    // A missing value reads as an empty string, while a value of another kind goes to
    // FailRegistryType.
    if (!v) return {};
    if (v->kind != RegValue::String) FailRegistryType(name);
    return v->text;
}

std::int32_t TRegistry::ReadInteger(std::string_view name) {
    const RegValue* v = Lookup(backend_->document, FullPath(currentPath_), name);
    if (!v) FailRegistryGet(name);
    if (v->kind != RegValue::Integer) FailRegistryType(name);
    // The stored number is the int32's bit pattern, so writing -1 stores 0xFFFFFFFF and reading it
    // back here gives -1 again.
    return static_cast<std::int32_t>(v->number);
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
    if (!RegStorableText(value)) FailRegistrySet(name);
    Store(backend_->document, FullPath(currentPath_), name, [&](RegValue& v) {
        v.kind = RegValue::String;
        v.text = value;
    });
    // Remembered so that a failed store at EndUpdate can name a value in its error.
    lastWritten_ = name;
}

void TRegistry::WriteInteger(std::string_view name, std::int32_t value) {
    Store(backend_->document, FullPath(currentPath_), name, [&](RegValue& v) {
        v.kind = RegValue::Integer;
        v.number = static_cast<std::uint32_t>(value);
    });
    lastWritten_ = name;
}

void TRegistry::BeginUpdate() {
    backend_->document.BeginBatch();
}

// Only the outermost EndUpdate stores, and only then can it fail. Inner ends just lower the depth.
void TRegistry::EndUpdate() {
    if (!backend_->document.EndBatch(true)) FailRegistrySet(lastWritten_);
}

// An inner cancel only lowers the depth without dropping anything. The held changes are dropped or
// stored by whatever the outermost end asks for.
void TRegistry::CancelUpdate() {
    backend_->document.EndBatch(false);
}
