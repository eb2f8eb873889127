// The INI-file object on POSIX: the file held as a parsed document and replaced whole.

#include "platform/ini_file.h"

#include <cerrno>
#include <cstring>

#include "platform/ini_text.h"
#include "platform/posix/stored_document.h"

// Holds the file as a StoredDocument of IniText, and every read and write of TIniFile goes through
// it.
class TIniFile::Backend {
  public:
    explicit Backend(const std::string& fileName) : document(fileName) {}
    // An unreadable file reads as empty, so every key gives its default.
    const IniText& Current() {
        document.Load();
        return document.Current();
    }
    StoredDocument<IniText> document;
};

// fileName_ is used here because the parameter has already been moved from.
TIniFile::TIniFile(std::string fileName)
    : fileName_(std::move(fileName)), backend_(std::make_unique<Backend>(fileName_)) {}

TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view defaultValue) {
    // A missing section or key gives the default, but a key stored with an empty value returns
    // that empty string.
    auto value = backend_->Current().Find(section, ident);
    return value ? *value : std::string(defaultValue);
}

bool TIniFile::SectionExists(std::string_view section) {
    return backend_->Current().HasSection(section);
}

void TIniFile::WriteString(std::string_view section, std::string_view ident,
                           std::string_view value) {
    // IniUnstorable checks the entry first, and Fail gets the key with the reason.
    if (auto reason = IniUnstorable(section, ident, value)) Fail(ident, *reason);
    // When Change reports failure, the strerror text of errno becomes the reason given to Fail.
    if (!backend_->document.Change([&](IniText& text) { text.Set(section, ident, value); }))
        Fail(ident, std::strerror(errno));
}

// Opens a batch on the document that EndUpdate closes with true and CancelUpdate closes with
// false.
void TIniFile::BeginUpdate() {
    backend_->document.BeginBatch();
}

void TIniFile::EndUpdate() {
    if (!backend_->document.EndBatch(true))
        throw EIniFileException("Unable to write to " + FileName() + ": " + std::strerror(errno));
}

void TIniFile::CancelUpdate() {
    // The result of EndBatch is ignored here, so a cancel raises no exception.
    backend_->document.EndBatch(false);
}
