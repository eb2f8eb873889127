#pragma once
// Inside the POSIX backend: a device's receive queue, one contiguous block. A backend reads the
// device straight into the block's free tail and then appends what it keeps of those bytes,
// which costs nothing where they already lie; the whole queue leaves by swapping blocks. For
// example: Tail(1024) gives room behind the 10 bytes queued, read() puts 60 bytes there, and
// Append(tail, 60) makes the queue 70 bytes long without moving any of them.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/rx_block.h"
#include "platform/win_types.h"

class RxQueue {
  public:
    std::size_t size() const { return used_ - head_; }
    bool empty() const { return used_ == head_; }
    void clear() { head_ = used_ = 0; }

    // Room for `count` more bytes behind the queue, not part of it yet. Valid until the next
    // call of anything but Append.
    BYTE* Tail(std::size_t count) {
        if (block_.size() < used_ + count) block_.resize(used_ + count);
        return Data() + used_;
    }
    // Queues `count` bytes from `from`: where they lie in the tail already, nothing moves; a
    // run that a backend kept further back in the tail moves up (memmove: the tail may
    // overlap it). Returns where they lie now.
    const BYTE* Append(const BYTE* from, std::size_t count) {
        BYTE* end = Tail(count);
        if (count > 0 && from != end) std::memmove(end, from, count);
        used_ += count;
        return end;
    }
    // Takes up to `count` bytes off the front into `out`; the number taken.
    std::size_t TakeFront(BYTE* out, std::size_t count) {
        const std::size_t take = std::min(count, size());
        if (take == 0) return 0;
        std::memcpy(out, Data() + head_, take);
        head_ += take;
        if (head_ == used_) clear();
        return take;
    }
    // Hands the queued bytes out as `bytes` and keeps the storage `bytes` had, emptied.
    void SwapOut(RxBlock& bytes) {
        if (head_ > 0) std::memmove(Data(), Data() + head_, size());  // after a partial read
        block_.resize(size());
        bytes.clear();
        block_.swap(bytes);
        clear();
    }

  private:
    BYTE* Data() { return reinterpret_cast<BYTE*>(block_.data()); }

    RxBlock block_;
    std::size_t head_ = 0;  // bytes before it have been read
    std::size_t used_ = 0;  // bytes from it on are tail
};
