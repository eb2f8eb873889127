#pragma once
// The serial devices this machine has, for a technician choosing the port name: each with its
// device path, its stable name under /dev/serial/by-id where there is one (it stays the same
// when a USB adapter comes back under another ttyUSB number), its driver, and for USB adapters
// the vendor, product and serial number. On Windows: the COM ports the system's registry lists,
// with the driver's device object in place of the driver's name.

#include <string>
#include <vector>

struct SerialDeviceInfo {
    std::string path;                 // /dev/ttyUSB0
    std::string stableName;           // /dev/serial/by-id/usb-FTDI_..._A1B2-if00-port0, or empty
    std::string driver;               // ftdi_sio, cp210x, serial8250, ...
    std::string vendorId, productId;  // USB ids in hex, or empty
    std::string manufacturer, product, serialNumber;  // USB strings, or empty
};

// Reads the devices from the kernel's tty class under `sysRoot` and the stable names under
// `devRoot` (the system's own by default; a test gives folders of its own; Windows needs
// neither). UARTs the kernel registered but found no hardware for are left out. Sorted by path
// (by port number on Windows).
std::vector<SerialDeviceInfo> ListSerialDevices(const std::string& sysRoot = "/sys",
                                                const std::string& devRoot = "/dev");
