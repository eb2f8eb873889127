#pragma once
// The writes a settings store on the system's own functions holds between BeginUpdate and the
// matching EndUpdate (or CancelUpdate), and reads back before the system's.

#include <utility>
#include <vector>

template <class Write>
class THeldWrites {
  public:
    void Begin() { ++depth_; }
    // Holds `write` while an update is open; false (and nothing kept) otherwise.
    bool Hold(const Write& write) {
        if (depth_ == 0) return false;
        writes_.push_back(write);
        return true;
    }
    // Ends one update; the writes to store, in order, when it was the outermost.
    std::vector<Write> End() {
        if (depth_ == 0 || --depth_ > 0) return {};
        return std::exchange(writes_, {});
    }
    void Cancel() {
        if (depth_ > 0 && --depth_ == 0) writes_.clear();
    }
    // The last held write `matches` accepts; null when none.
    template <class Matches>
    const Write* Last(Matches matches) const {
        for (auto it = writes_.rbegin(); it != writes_.rend(); ++it)
            if (matches(*it)) return &*it;
        return nullptr;
    }

  private:
    int depth_ = 0;
    std::vector<Write> writes_;
};
