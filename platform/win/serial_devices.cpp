// The serial ports Windows knows: one value per port under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM,
// written by the port's driver, named after its device object (\Device\Serial0,
// \Device\VCP0, \Device\Silabser0) and holding the port name (COM3).

#include "platform/serial_devices.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/win/windows_api.h"

namespace {

// COM3 before COM10.
int PortNumber(const std::string& name) {
    return name.size() > 3 ? std::atoi(name.c_str() + 3) : 0;
}

}  // namespace

std::vector<SerialDeviceInfo> ListSerialDevices(const std::string&, const std::string&) {
    std::vector<SerialDeviceInfo> devices;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return devices;
    for (DWORD i = 0;; ++i) {
        char name[256];
        BYTE data[256];
        DWORD nameLength = sizeof name, dataLength = sizeof data - 1, type = 0;
        const LONG rc = RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataLength);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS || type != REG_SZ) continue;
        data[dataLength] = 0;
        SerialDeviceInfo device;
        device.path = reinterpret_cast<const char*>(data);
        device.driver = std::string(name, nameLength);
        devices.push_back(device);
    }
    RegCloseKey(key);
    std::sort(devices.begin(), devices.end(),
              [](const auto& a, const auto& b) { return PortNumber(a.path) < PortNumber(b.path); });
    return devices;
}
