#pragma once
// TComLink: how another component (the packet framer) hears a port without taking its handler
// properties. A plain holder of eleven handler slots; the component that creates a link owns it,
// attaches it to a port and detaches it before freeing it.

#include <cstdint>
#include <functional>

class TComponent;

// Handler types of the port and its links. Sender is always the port.
using TNotifyEvent = std::function<void(TComponent* sender)>;
using TRxCharEvent = std::function<void(TComponent* sender, std::int32_t count)>;
using TRxBufEvent = std::function<void(TComponent* sender, const char* buffer, std::int32_t count)>;
using TComSignalEvent = std::function<void(TComponent* sender, bool onOff)>;

class TComLink {
  public:
    TComSignalEvent ConnectionHandler;  // port opened (true) / closed (false)
    TRxBufEvent RxBytesHandler;         // bytes read on an evRxChar
    TRxBufEvent TxBytesHandler;         // a write completed
    TNotifyEvent TxEmptyHandler;        // evTxEmpty
    TNotifyEvent RxFlagHandler;         // evRxFlag
    TComSignalEvent CTSHandler;         // CTS state reported
    TComSignalEvent DSRHandler;         // DSR state reported
    TComSignalEvent RLSDHandler;        // RLSD state reported
    TNotifyEvent RingHandler;           // evRing
    TComSignalEvent TxActivityHandler;  // a write started (true) / evTxEmpty (false)
    TComSignalEvent RxActivityHandler;  // bytes waiting (true) / queue empty after a read (false)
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
