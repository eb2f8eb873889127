#pragma once
// What `comterm --list` prints: one block per serial device, for a technician choosing the
// station's port name. The first line has the device path, its driver and, for a USB adapter,
// its vendor:product ids, maker, product and serial number; a second line gives the stable name
// under /dev/serial/by-id where there is one, which is the name to store when the adapter may
// come back under another number.

#include <string>
#include <vector>

#include "platform/serial_devices.h"

std::string FormatSerialDevices(const std::vector<SerialDeviceInfo>& devices);
