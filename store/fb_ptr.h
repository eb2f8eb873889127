#pragma once
// Ownership of one Firebird interface pointer.
//
// Reference-counted interfaces are released, disposable ones disposed. The calls that end an
// object (detach, commit, rollback, close, free) release the interface themselves when they
// succeed, so after such a call the owner must Forget() the pointer instead of releasing it
// again; when they fail the pointer stays owned and its release cleans up.

#include <utility>

template <class T>
class FbPtr {
  public:
    FbPtr() = default;
    explicit FbPtr(T* p) : p_(p) {}
    FbPtr(const FbPtr&) = delete;
    FbPtr& operator=(const FbPtr&) = delete;
    FbPtr(FbPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    FbPtr& operator=(FbPtr&& other) noexcept {
        if (this != &other) reset(std::exchange(other.p_, nullptr));
        return *this;
    }
    ~FbPtr() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    void reset(T* p = nullptr) {
        T* old = std::exchange(p_, p);
        if (!old) return;
        if constexpr (requires(T * t) { t->release(); })
            old->release();
        else
            old->dispose();
    }

    // The interface was already given up by a successful ending call.
    void Forget() { p_ = nullptr; }

  private:
    T* p_ = nullptr;
};
