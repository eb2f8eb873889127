#include "platform/posix/kernel_object.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

struct HandleTable {
    std::mutex mu;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    std::uintptr_t next = 0x100;
    // Counts the handles closed so far: a thread's cache of look-ups holds only while it is
    // unchanged.
    std::atomic<std::uint64_t> closes{0};
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

// The handles a thread looked up last. A thread that keeps using the same few handles (the
// event thread, a port on the main thread) finds them here without taking the table's lock.
struct LookupCache {
    struct Entry {
        std::uintptr_t handle = 0;
        std::weak_ptr<KernelObject> object;
    };
    std::uint64_t closes = ~std::uint64_t{0};
    std::array<Entry, 8> entries;
    std::size_t next = 0;
};
thread_local LookupCache cache;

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
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    const std::uint64_t closes = t.closes.load(std::memory_order_acquire);
    if (cache.closes != closes) {
        cache = LookupCache{};
        cache.closes = closes;
    }
    for (const auto& entry : cache.entries)
        if (entry.handle == value)
            if (auto object = entry.object.lock()) return object;
    std::shared_ptr<KernelObject> object;
    {
        std::lock_guard lock(t.mu);
        auto it = t.objects.find(value);
        if (it == t.objects.end()) return nullptr;
        object = it->second;
    }
    // Kept only when no handle was closed meanwhile; the next look-up finds out otherwise.
    cache.entries[cache.next] = {value, object};
    cache.next = (cache.next + 1) % cache.entries.size();
    return object;
}

std::shared_ptr<KernelObject> UnregisterObject(HANDLE handle) {
    auto& t = Table();
    std::shared_ptr<KernelObject> object;
    {
        std::lock_guard lock(t.mu);
        auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == t.objects.end()) return nullptr;
        object = std::move(it->second);
        t.objects.erase(it);
    }
    t.closes.fetch_add(1, std::memory_order_release);
    return object;
}
