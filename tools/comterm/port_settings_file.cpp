/*
 * Moves a port component's settings to and from one INI section. Both directions first name the
 * port after the section and select all six stored property groups, then let the port read or
 * write the file itself.
 */
#include "tools/comterm/port_settings_file.h"

#include <filesystem>
#include <stdexcept>

#include "platform/ini_file.h"
#include "serial/com_port.h"

namespace {

void SelectEverything(TComPort& port, const std::string& section) {
    port.SetName(section);
    port.SetStoredProps({spBasic, spOthers, spParity, spBuffer, spTimeouts, spFlowControl});
}

}  // namespace

void LoadPortSettings(TComPort& port, const std::string& file, const std::string& section) {
    if (!std::filesystem::is_regular_file(file))
        throw std::runtime_error("no settings file " + file);
    TIniFile ini(file);
    if (!ini.SectionExists(section))
        throw std::runtime_error("no section [" + section + "] in " + file);
    SelectEverything(port, section);
    port.LoadFromIni(ini);
}

void SavePortSettings(TComPort& port, const std::string& file, const std::string& section) {
    TIniFile ini(file);
    SelectEverything(port, section);
    port.SaveToIni(ini);
}
