// The INI-file object on Windows: the system's profile functions on the file, by its full path
// (a bare name would mean a file in the Windows folder). Writes held between BeginUpdate and
// EndUpdate are kept here and read back before the file.

#include "platform/ini_file.h"

#include <cstring>
#include <vector>

#include "platform/last_error.h"
#include "platform/win/held_writes.h"
#include "platform/win/windows_api.h"

namespace {

// A length of MAX_PATH or more means the buffer was too small and zero means the call failed;
// either way the name is used as it was given.
std::string FullPath(const std::string& name) {
    char path[MAX_PATH];
    const DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, path, nullptr);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : name;
}

// Section and key names compare case-insensitively and independently of the locale, so a held
// write is found under any casing of its names.
bool SameName(std::string_view a, std::string_view b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace

class TIniFile::Backend {
  public:
    struct Held {
        std::string section, ident, value;
    };
    explicit Backend(const std::string& fileName) : path(FullPath(fileName)) {}

    // Held.Last searches from the newest write, so a key written twice in one update reads back
    // its second value.
    const Held* Find(std::string_view section, std::string_view ident) const {
        return held.Last([&](const Held& h) {
            return SameName(h.section, section) && SameName(h.ident, ident);
        });
    }
    // The system's own write; the error code when it failed.
    DWORD Store(const Held& write) const {
        return WritePrivateProfileStringA(write.section.c_str(), write.ident.c_str(),
                                          write.value.c_str(), path.c_str())
                   ? 0
                   : GetLastError();
    }

    std::string path;
    THeldWrites<Held> held;
};

TIniFile::TIniFile(std::string fileName)
    : fileName_(std::move(fileName)), backend_(std::make_unique<Backend>(fileName_)) {}

TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view defaultValue) {
    // A held write answers before the file does, so reads inside an open update see values that
    // are not stored yet.
    if (const Backend::Held* h = backend_->Find(section, ident)) return h->value;
    const std::string s(section), key(ident), fallback(defaultValue);
    std::vector<char> buffer(256);
    for (;;) {
        const DWORD length =
            GetPrivateProfileStringA(s.c_str(), key.c_str(), fallback.c_str(), buffer.data(),
                                     DWORD(buffer.size()), backend_->path.c_str());
        // A return of size - 1 can mean the value was cut short, so a value is kept only when a
        // byte more is left: with 256 bytes a length of 254 is returned, while 255 retries with
        // 1024.
        if (length + 1 < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 4);
    }
}

bool TIniFile::SectionExists(std::string_view section) {
    // A section that any held write names counts as existing before it reaches the file.
    if (backend_->held.Last([&](const auto& h) { return SameName(h.section, section); }))
        return true;
    std::vector<char> names(4096);
    for (;;) {
        const DWORD length = GetPrivateProfileSectionNamesA(names.data(), DWORD(names.size()),
                                                            backend_->path.c_str());
        // The names come NUL-separated with an extra NUL at the end, and a cut-short list returns
        // size - 2, so the list is known to be complete only with more than two bytes to spare.
        if (length + 2 < names.size()) break;
        names.resize(names.size() * 4);
    }
    // Steps from one NUL-terminated name to the next and stops at the empty string that ends the
    // list; with no sections the first byte is zero and nothing is compared.
    for (const char* name = names.data(); *name; name += std::strlen(name) + 1)
        if (SameName(name, section)) return true;
    return false;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident,
                           std::string_view value) {
    // The check comes before Hold, so text that IniUnstorable refuses is reported at the write
    // itself, not later at EndUpdate.
    if (auto reason = IniUnstorable(section, ident, value)) Fail(ident, *reason);
    const Backend::Held write{std::string(section), std::string(ident), std::string(value)};
    // Inside an open update the write is only held; outside one it goes straight to the file.
    if (backend_->held.Hold(write)) return;
    if (DWORD error = backend_->Store(write)) Fail(ident, OsErrorDescription(error));
}

void TIniFile::BeginUpdate() {
    backend_->held.Begin();
}

void TIniFile::EndUpdate() {
    // Only the outermost EndUpdate returns writes, which are stored in order; the first failure
    // throws, the earlier writes stay in the file, and the rest are lost because End has already
    // emptied the held list.
    for (const auto& write : backend_->held.End())
        if (DWORD error = backend_->Store(write))
            throw EIniFileException("Unable to write to " + FileName() + ": " +
                                    OsErrorDescription(error));
}

void TIniFile::CancelUpdate() {
    // Dropping the held writes happens only when this closes the outermost update.
    backend_->held.Cancel();
}
