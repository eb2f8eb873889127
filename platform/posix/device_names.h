#pragma once
// Where a port name leads on this system: "\\.\" is dropped, "/..." is a path, "COMn" (any
// case) is /dev/ttyS<n-1>, and any other name lies under /dev/.

#include <string>
#include <string_view>

// The name without its "\\.\" prefix.
std::string_view StripDevicePrefix(std::string_view name);
std::string DevicePath(std::string_view name);
