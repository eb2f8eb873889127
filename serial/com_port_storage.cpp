// Saving and loading a port's settings through an INI file or the registry object. Both stores
// go through one small interface so that the key table and its order are walked in one place.

#include "platform/ini_file.h"
#include "platform/registry.h"
#include "serial/com_port.h"
#include "serial/com_stored_settings.h"

namespace {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // `current` is what the setting holds now, in its stored form.
    virtual std::string ReadText(const char* key, const std::string& current) = 0;
    virtual std::int32_t ReadNumber(const char* key, std::int32_t current) = 0;
    virtual void WriteText(const char* key, const std::string& value) = 0;
    virtual void WriteNumber(const char* key, std::int32_t value) = 0;
};

// A missing key leaves its setting as it is: the default is the current value.
class IniStore : public SettingsStore {
  public:
    IniStore(TIniFile& file, const std::string& section) : file_(file), section_(section) {}
    std::string ReadText(const char* key, const std::string& current) override {
        return file_.ReadString(section_, key, current);
    }
    std::int32_t ReadNumber(const char* key, std::int32_t current) override {
        return file_.ReadInteger(section_, key, current);
    }
    void WriteText(const char* key, const std::string& value) override {
        file_.WriteString(section_, key, value);
    }
    void WriteNumber(const char* key, std::int32_t value) override {
        file_.WriteInteger(section_, key, value);
    }

  private:
    TIniFile& file_;
    const std::string& section_;
};

// No defaults: a missing text reads empty, a missing integer fails in the registry object.
class RegistryStore : public SettingsStore {
  public:
    explicit RegistryStore(TRegistry& registry) : registry_(registry) {}
    std::string ReadText(const char* key, const std::string&) override {
        return registry_.ReadString(key);
    }
    std::int32_t ReadNumber(const char* key, std::int32_t) override {
        return registry_.ReadInteger(key);
    }
    void WriteText(const char* key, const std::string& value) override {
        registry_.WriteString(key, value);
    }
    void WriteNumber(const char* key, std::int32_t value) override {
        registry_.WriteInteger(key, value);
    }

  private:
    TRegistry& registry_;
};

bool Selected(const TCustomComPort& port, const TStoredSetting& row) {
    return port.StoredProps().Contains(row.group) && (!row.applies || row.applies(port));
}

void Save(TCustomComPort& port, SettingsStore& store) {
    for (const auto& row : StoredSettings()) {
        if (!Selected(port, row)) continue;
        if (row.IsText())
            store.WriteText(row.key, row.text(port));
        else
            store.WriteNumber(row.key, row.number(port));
    }
}

// Each value is set as soon as it is read, so a failing setter leaves the ones before it set.
void Load(TCustomComPort& port, SettingsStore& store) {
    for (const auto& row : StoredSettings()) {
        if (!Selected(port, row)) continue;
        if (row.IsText()) {
            row.setText(port, store.ReadText(row.key, row.text(port)));
        } else {
            const std::int32_t fallback = row.missingValue ? *row.missingValue : row.number(port);
            row.setNumber(port, store.ReadNumber(row.key, fallback));
        }
    }
}

}  // namespace

// A save lands whole or not at all, in one replacement of the file.
void TCustomComPort::SaveToRegistry(TRegistry& registry) {
    RegistryStore store(registry);
    UpdateScope<TRegistry> update(registry);
    Save(*this, store);
    update.Commit();
}

void TCustomComPort::SaveToIni(TIniFile& iniFile) {
    IniStore store(iniFile, Name());
    UpdateScope<TIniFile> update(iniFile);
    Save(*this, store);
    update.Commit();
}

void TCustomComPort::LoadFromRegistry(TRegistry& registry) {
    RegistryStore store(registry);
    Load(*this, store);
}

void TCustomComPort::LoadFromIni(TIniFile& iniFile) {
    IniStore store(iniFile, Name());
    Load(*this, store);
}
