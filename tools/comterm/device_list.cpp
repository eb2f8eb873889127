/*
 * Builds the text of the device listing: one line per device in the given order, plus an indented
 * stable-name line when one is known. Parts of a line are joined by two blanks, and empty ones are
 * left out.
 */
#include "tools/comterm/device_list.h"

#include <algorithm>

namespace {

void Append(std::string& line, const std::string& part) {
    if (part.empty()) return;
    line += "  ";
    line += part;
}

}  // namespace

std::string FormatSerialDevices(const std::vector<SerialDeviceInfo>& devices) {
    if (devices.empty()) return "no serial devices found\n";
    std::string text;
    for (const SerialDeviceInfo& d : devices) {
        std::string line = d.path;
        // Pads the path to 14 columns ("/dev/ttyS0" gets four blanks); a longer path is not cut,
        // so its driver follows straight after it.
        line.resize(std::max<std::size_t>(line.size(), 14), ' ');
        // A missing driver shows as "?", so the column is never empty.
        line += d.driver.empty() ? "?" : d.driver;
        if (!d.vendorId.empty()) Append(line, d.vendorId + ":" + d.productId);
        Append(line, d.manufacturer);
        Append(line, d.product);
        if (!d.serialNumber.empty()) Append(line, "serial " + d.serialNumber);
        text += line + "\n";
        if (!d.stableName.empty()) text += "    " + d.stableName + "\n";
    }
    return text;
}
