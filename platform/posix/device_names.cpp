/*
 * Turns a port name into a device path. The COM number is parsed here, so a name with a bad suffix
 * falls through to a plain /dev/ name.
 */
#include "platform/posix/device_names.h"

#include <cctype>

std::string_view StripDevicePrefix(std::string_view name) {
    constexpr std::string_view prefix = "\\\\.\\";
    if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
    return name;
}

namespace {
// n of "COMn" (any letter case, n >= 1), or 0.
unsigned long ComNumber(std::string_view name) {
    if (name.size() < 4) return 0;
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return 0;
    unsigned long n = 0;
    for (char c : name.substr(3)) {
        // Stopping once n passes 100000 keeps n*10 far from overflow. Such a number, or any
        // non-digit, makes the name an ordinary one.
        if (!std::isdigit(static_cast<unsigned char>(c)) || n > 100000) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}
}  // namespace

std::string DevicePath(std::string_view name) {
    name = StripDevicePrefix(name);
    if (!name.empty() && name.front() == '/') return std::string(name);
    // COM1 gives /dev/ttyS0, while COM0 yields 0 and becomes /dev/COM0.
    if (unsigned long n = ComNumber(name)) return "/dev/ttyS" + std::to_string(n - 1);
    return "/dev/" + std::string(name);
}
