/*
 * Maps port names to openers, kept in one process-wide table under a mutex, so tests can register
 * and look up devices from any thread.
 */
#include "platform/posix/named_devices.h"

#include <map>
#include <mutex>

namespace {
struct Registry {
    std::mutex mu;
    // std::less<> lets find() take a string_view directly, without building a std::string for each
    // lookup.
    std::map<std::string, DeviceOpener, std::less<>> openers;
};
Registry& Openers() {
    static Registry registry;
    return registry;
}
}  // namespace

void RegisterNamedDevice(const std::string& name, DeviceOpener opener) {
    auto& r = Openers();
    std::lock_guard lock(r.mu);
    r.openers[name] = std::move(opener);
}

void UnregisterNamedDevice(const std::string& name) {
    auto& r = Openers();
    std::lock_guard lock(r.mu);
    r.openers.erase(name);
}

DeviceOpener FindNamedDevice(std::string_view name) {
    auto& r = Openers();
    std::lock_guard lock(r.mu);
    auto it = r.openers.find(name);
    // Returns a copy, so the caller runs the opener after the lock is released and while the name
    // is unregistered.
    return it == r.openers.end() ? DeviceOpener{} : it->second;
}
