/*
 * Keeps one process-wide table, under a single mutex, from handle values to shared KernelObjects.
 * RegisterObject hands out a new value, LookupObject shares the object, and UnregisterObject
 * removes the entry and hands the object back.
 */
#include "platform/kernel_object.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {
struct HandleTable {
    std::mutex mu;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Values start at 0x100 and grow by 4 each time, so they are never zero and do not repeat
    // until the counter wraps.
    std::uintptr_t next = 0x100;
};
HandleTable& Table() {
    static HandleTable table;
    return table;
}
}  // namespace

HANDLE RegisterObject(std::shared_ptr<KernelObject> object) {
    auto& t = Table();
    std::lock_guard lock(t.mu);
    std::uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupObject(HANDLE handle) {
    auto& t = Table();
    std::lock_guard lock(t.mu);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    // The returned shared_ptr keeps the object alive after the lock is released, even if another
    // thread unregisters it meanwhile.
    return it == t.objects.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> UnregisterObject(HANDLE handle) {
    auto& t = Table();
    std::lock_guard lock(t.mu);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end()) return nullptr;
    auto object = std::move(it->second);
    t.objects.erase(it);
    return object;
}
