#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "platform/serial_devices.h"

namespace fs = std::filesystem;

namespace {

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// "/dev/ttyUSB0" → "/dev/serial/by-id/usb-..." from the links udev keeps.
std::map<std::string, std::string> StableNames(const fs::path& devRoot) {
    std::map<std::string, std::string> names;
    std::error_code ec;
    const fs::path byId = devRoot / "serial" / "by-id";
    for (const auto& entry : fs::directory_iterator(byId, ec)) {
        fs::path target = fs::read_symlink(entry.path(), ec);
        if (ec) continue;
        if (target.is_relative()) target = (byId / target).lexically_normal();
        names.emplace("/dev/" + target.filename().string(),
                      "/dev/serial/by-id/" + entry.path().filename().string());
    }
    return names;
}

// A serial-core UART whose type is 0 was registered without any hardware behind it (most of
// ttyS0..ttyS31 on a PC).
bool WithoutHardware(const fs::path& classEntry) {
    std::error_code ec;
    if (!fs::exists(classEntry / "type", ec)) return false;
    return FirstLine(classEntry / "type") == "0";
}

// The driver that runs the device. Newer kernels put devices of the serial core's own bus
// ("serial-base": a port under a controller) between the tty and the UART's device; the driver
// named is the UART's.
std::string DriverOf(fs::path device) {
    std::error_code ec;
    for (int up = 0; up < 4 && !device.empty(); ++up, device = device.parent_path()) {
        const fs::path driver = fs::read_symlink(device / "driver", ec);
        if (!ec && driver.string().find("/serial-base/") == std::string::npos)
            return driver.filename().string();
    }
    return {};
}

// Walks up from the device to the USB device that holds it, if any.
void ReadUsb(fs::path device, SerialDeviceInfo& info) {
    std::error_code ec;
    for (int up = 0; up < 4 && !device.empty(); ++up, device = device.parent_path()) {
        if (!fs::exists(device / "idVendor", ec)) continue;
        info.vendorId = FirstLine(device / "idVendor");
        info.productId = FirstLine(device / "idProduct");
        info.manufacturer = FirstLine(device / "manufacturer");
        info.product = FirstLine(device / "product");
        info.serialNumber = FirstLine(device / "serial");
        return;
    }
}

}  // namespace

std::vector<SerialDeviceInfo> ListSerialDevices(const std::string& sysRoot,
                                                const std::string& devRoot) {
    std::vector<SerialDeviceInfo> devices;
    const auto stable = StableNames(devRoot);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(sysRoot) / "class" / "tty", ec)) {
        const fs::path classEntry = entry.path();
        const fs::path device = classEntry / "device";
        // Consoles, virtual terminals and pseudo-terminals have no device behind them.
        if (!fs::exists(device, ec) || WithoutHardware(classEntry)) continue;
        SerialDeviceInfo info;
        info.path = "/dev/" + classEntry.filename().string();
        if (auto it = stable.find(info.path); it != stable.end()) info.stableName = it->second;
        const fs::path real = fs::canonical(device, ec);
        info.driver = DriverOf(real);
        ReadUsb(real, info);
        devices.push_back(std::move(info));
    }
    std::sort(devices.begin(), devices.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    return devices;
}
