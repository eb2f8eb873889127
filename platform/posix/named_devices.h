#pragma once
// Devices opened by name before the system's own are looked at: a test puts an in-memory
// device, or a terminal device on a driver of its own, under a port name.

#include <functional>
#include <string>
#include <string_view>

#include "platform/win_types.h"

// Opens the device: a handle, or INVALID_HANDLE_VALUE with the last error set.
using DeviceOpener = std::function<HANDLE()>;

// Puts `opener` under `name` (the port name after "\\.\"); replaces an earlier one.
void RegisterNamedDevice(const std::string& name, DeviceOpener opener);
void UnregisterNamedDevice(const std::string& name);
// The opener registered under `name`, or an empty one.
DeviceOpener FindNamedDevice(std::string_view name);
