#pragma once
// Pairs BeginUpdate with EndUpdate or CancelUpdate on a settings store (TIniFile, TRegistry).

// Holds a store's writes until Commit; they are dropped when the scope ends without it, so a
// failure half-way through a save stores none of it.
template <typename Store>
class UpdateScope {
  public:
    explicit UpdateScope(Store& store) : store_(store) { store_.BeginUpdate(); }
    ~UpdateScope() {
        if (!done_) store_.CancelUpdate();
    }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;
    void Commit() {
        done_ = true;
        store_.EndUpdate();
    }

  private:
    Store& store_;
    bool done_ = false;
};
