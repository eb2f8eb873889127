// The serial devices a machine has, read from a kernel tty class and by-id links laid out in a
// folder the way Linux lays them out.

#include "platform/serial_devices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

// A tty class entry whose device lies at `device` (under sys/devices) with `driver`.
void Tty(const fs::path& sys, const std::string& name, const fs::path& device,
         const std::string& driver) {
    fs::create_directories(sys / "devices" / device);
    fs::create_directories(sys / "class/tty" / name);
    fs::create_directory_symlink(sys / "devices" / device, sys / "class/tty" / name / "device");
    fs::create_directory_symlink(sys / "bus" / driver, sys / "devices" / device / "driver");
}

}  // namespace

TEST(SerialDevices, UsbAdaptersAndUartsWithTheirDriversIdsAndStableNames) {
    TempFolder root;
    const fs::path sys = root.Path() / "sys", dev = root.Path() / "dev";
    const fs::path usb = "pci0/usb1/1-2";
    Tty(sys, "ttyUSB0", usb / "1-2:1.0/ttyUSB0", "usb-serial/drivers/ftdi_sio");
    Write(sys / "devices" / usb / "idVendor", "0403");
    Write(sys / "devices" / usb / "idProduct", "6001");
    Write(sys / "devices" / usb / "manufacturer", "FTDI");
    Write(sys / "devices" / usb / "product", "FT232R USB UART");
    Write(sys / "devices" / usb / "serial", "A1B2C3");
    // A newer kernel puts the serial core's port and controller between the tty and the UART.
    const fs::path uart = "platform/serial8250", ctrl = uart / "serial8250:0";
    Tty(sys, "ttyS0", ctrl / "serial8250:0.0", "serial-base/drivers/port");
    fs::create_directory_symlink(sys / "bus/serial-base/drivers/ctrl",
                                 sys / "devices" / ctrl / "driver");
    fs::create_directory_symlink(sys / "bus/platform/drivers/serial8250",
                                 sys / "devices" / uart / "driver");
    Write(sys / "class/tty/ttyS0/type", "4");
    Tty(sys, "ttyS1", "platform/serial8250/tty/ttyS1", "platform/drivers/serial8250");
    Write(sys / "class/tty/ttyS1/type", "0");        // registered, no UART behind it
    fs::create_directories(sys / "class/tty/tty0");  // a virtual terminal: no device
    fs::create_directories(dev / "serial/by-id");
    fs::create_symlink("../../ttyUSB0", dev / "serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0");

    auto devices = ListSerialDevices(sys.string(), dev.string());
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].path, "/dev/ttyS0");
    EXPECT_EQ(devices[0].driver, "serial8250");
    EXPECT_EQ(devices[0].stableName, "");
    EXPECT_EQ(devices[0].vendorId, "");
    const SerialDeviceInfo& ftdi = devices[1];
    EXPECT_EQ(ftdi.path, "/dev/ttyUSB0");
    EXPECT_EQ(ftdi.stableName, "/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0");
    EXPECT_EQ(ftdi.driver, "ftdi_sio");
    EXPECT_EQ(ftdi.vendorId, "0403");
    EXPECT_EQ(ftdi.productId, "6001");
    EXPECT_EQ(ftdi.manufacturer, "FTDI");
    EXPECT_EQ(ftdi.product, "FT232R USB UART");
    EXPECT_EQ(ftdi.serialNumber, "A1B2C3");
}

TEST(SerialDevices, AMachineWithoutSerialDevicesListsNone) {
    TempFolder root;
    EXPECT_TRUE(
        ListSerialDevices((root.Path() / "sys").string(), (root.Path() / "dev").string()).empty());
}
