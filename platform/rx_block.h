#pragma once
// RxBlock: a block of received bytes, passed between the receive queue and the port by swapping
// blocks, never by copying bytes. Growing it leaves the new bytes unset, so that a read can land
// in its free tail straight from the device: a block holding 10 bytes, grown to 1034 for a read
// that brings 60, is cut back to 70, and no byte was written twice.

#include <memory>
#include <new>
#include <utility>
#include <vector>

// std::allocator, but a new element is default-initialised (for char: left as it is).
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

using RxBlock = std::vector<char, UninitialisedAllocator<char>>;
