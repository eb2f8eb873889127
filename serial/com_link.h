#pragma once
// TComLink: how another component (the packet framer) hears a port without taking its handler
// properties. A plain holder of eleven handler slots; the component that creates a link owns it,
// attaches it to a port and detaches it before freeing it.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

class TComponent;

// Whoever holds handler slots and wants to hear when one is set or cleared: a port keeps its
// event thread from waking for events that no handler or link would see.
class THandlerOwner {
  public:
    virtual void HandlersChanged() = 0;

  protected:
    ~THandlerOwner() = default;
};

// A handler slot: empty or set, called only when set. Assigning a function (or nullptr) to it
// tells its owner when that makes it go from empty to set or back.
template <typename... Args>
class THandler {
  public:
    explicit THandler(THandlerOwner* owner = nullptr) : owner_(owner) {}
    THandler(const THandler&) = delete;
    THandler& operator=(const THandler&) = delete;

    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, THandler>) THandler& operator=(F&& handler) {
        const bool wasSet = static_cast<bool>(function_);
        function_ = std::forward<F>(handler);
        if (owner_ && wasSet != static_cast<bool>(function_)) owner_->HandlersChanged();
        return *this;
    }
    explicit operator bool() const noexcept { return static_cast<bool>(function_); }
    void operator()(Args... args) const { function_(args...); }

  private:
    std::function<void(Args...)> function_;
    THandlerOwner* owner_;
};

// Handler types of the port and its links. Sender is always the port.
using TNotifyEvent = THandler<TComponent*>;
using TRxCharEvent = THandler<TComponent*, std::int32_t>;              // count
using TRxBufEvent = THandler<TComponent*, const char*, std::int32_t>;  // buffer, count
using TComSignalEvent = THandler<TComponent*, bool>;                   // on/off

class TComLink : private THandlerOwner {
  public:
    // A port tells the link that it has attached or detached it; the link tells each port it is
    // attached to when one of its slots is set or cleared.
    void Attached(THandlerOwner* port);
    void Detached(THandlerOwner* port);

    TComSignalEvent ConnectionHandler{this};  // port opened (true) / closed (false)
    TRxBufEvent RxBytesHandler{this};         // bytes read on an evRxChar
    TRxBufEvent TxBytesHandler{this};         // a write completed
    TNotifyEvent TxEmptyHandler{this};        // evTxEmpty
    TNotifyEvent RxFlagHandler{this};         // evRxFlag
    TComSignalEvent CTSHandler{this};         // CTS state reported
    TComSignalEvent DSRHandler{this};         // DSR state reported
    TComSignalEvent RLSDHandler{this};        // RLSD state reported
    TNotifyEvent RingHandler{this};           // evRing
    TComSignalEvent TxActivityHandler{this};  // a write started (true) / evTxEmpty (false)
    TComSignalEvent RxActivityHandler{this};  // bytes waiting (true) / queue empty after a read

  private:
    void HandlersChanged() override;
    std::vector<THandlerOwner*> ports_;  // the ports it is attached to
};

// Selects a slot in the port's two broadcast operations.
enum TLinkNotice {
    lnConnection,
    lnCTS,
    lnDSR,
    lnRLSD,
    lnRing,
    lnRxActivity,
    lnTxActivity,
    lnTxEmpty,
    lnRxFlag
};
