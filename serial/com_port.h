#pragma once
// TCustomComPort: one serial port. Holds its settings, opens and configures the device, reads
// and writes with overlapped requests, runs an event thread while open and tells attached links
// about received data and line changes. TComPort is the same port as the station declares it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rx_block.h"
#include "platform/win_types.h"
#include "serial/com_error.h"
#include "serial/com_event_sink.h"
#include "serial/com_groups.h"
#include "serial/com_link.h"
#include "serial/com_types.h"
#include "serial/component.h"

class TComThread;
struct TQueuedCall;
class THiddenWindow;
class TIniFile;
class TRegistry;

using TComErrorEvent = THandler<TComponent*, TComErrors>;
// The device of an open port has gone away; the second argument is how the wait for its events
// failed (the OS error).
using TComLostEvent = THandler<TComponent*, std::int32_t>;
// Sender, exception, the component's message, WinError, the OS's message.
using TComExceptionEvent =
    THandler<TComponent*, TComExceptions, const std::string&, std::int64_t, const std::string&>;

// One overlapped read or write. The caller owns it (NewRequest/DisposeRequest) and may reuse it.
struct TPortRequest {
    OVERLAPPED Overlapped{};
    TRequestKind Kind = rqWrite;
    std::unique_ptr<char[]> Data;  // copy of the bytes of the last write started on this record
    std::int32_t Size = 0;
    // The last start failed and its failure has been reported: there is nothing to finish.
    bool StartFailed = false;
};

// Disposes of a request the port keeps for itself.
struct TPortRequestDisposer {
    void operator()(TPortRequest* request) const;
};
using TSpareRequest = std::unique_ptr<TPortRequest, TPortRequestDisposer>;

class TCustomComPort : public TComponent,
                       public TComGroupOwner,
                       private THandlerOwner,
                       private TComEventSink {
  public:
    explicit TCustomComPort(TComponent* owner = nullptr);
    ~TCustomComPort() override;

    // Opening and closing.
    void OpenPort();
    void ClosePort();
    bool Connected() const { return connected_; }
    void SetConnected(bool value);

    // Settings persistence: the groups selected by StoredProps, each setting under a fixed key.
    // The caller creates, opens and frees the store; in an INI file the keys lie in the section
    // named after this component. Loading sets each value through its normal setter as it is
    // read (an open port is reconfigured, a new Port reopens it) and stops at the first failure.
    virtual void SaveToRegistry(TRegistry& registry);
    virtual void SaveToIni(TIniFile& iniFile);
    virtual void LoadFromRegistry(TRegistry& registry);
    virtual void LoadFromIni(TIniFile& iniFile);

    // Device operations.
    virtual void OpenDevice();
    virtual void CloseDevice();
    virtual void ConfigureDevice();
    virtual void ApplyLineSettings();
    virtual void ApplyTimeoutSettings();
    virtual void ApplyBufferSizes();

    // Queries, one OS call each on the open device.
    std::int32_t ReceivedCount();
    TModemSignals ModemSignals();
    TComErrors TakeLineErrors();

    // Reading and writing.
    std::int32_t StartWrite(const void* buffer, std::int32_t count, TPortRequest* request);
    std::int32_t StartWriteText(const std::string& text, TPortRequest* request);
    std::int32_t WriteText(const std::string& text);
    std::int32_t StartRead(void* buffer, std::int32_t count, TPortRequest* request);
    std::int32_t ReadBytes(void* buffer, std::int32_t count);
    std::int32_t FinishRequest(TPortRequest* request);
    void CancelRequests();
    static TPortRequest* NewRequest();
    static void DisposeRequest(TPortRequest*& request);

    // Every failure of the component goes through here: raises EComPort, or calls OnException
    // and returns when a handler is set.
    void ReportPortError(PortErrorCode code, std::int64_t winError);

    // Links.
    void AttachLink(TComLink* link);
    void DetachLink(TComLink* link);
    void BroadcastLinkSignal(TLinkNotice kind, bool onOff);
    // A link has a handler for this notice.
    bool LinksListen(TLinkNotice kind) const;
    void BroadcastLinkEvent(TLinkNotice kind);
    void BroadcastTxBytes(const char* buffer, std::int32_t count);

    // Event dispatch: one routine per port event, and the open/close notifications. A table of
    // EventRoutine (com_port_events.cpp) gives each event its routine, in the fixed order in
    // which a batch is serviced; the window hand-over sends its messages in the same order.
    struct EventRoutine {
        TComEvent event;
        void (TCustomComPort::*process)();
    };
    void DeliverEvents(TComEvents events);
    void ProcessRxChar();
    void ProcessTxEmpty();
    void ProcessRxFlag();
    void ProcessRing();
    void ProcessBreak();
    void ProcessCTSChange();
    void ProcessDSRChange();
    void ProcessRLSDChange();
    void ProcessError();
    void ProcessRx80Full();
    void ProcessBeforeOpen();
    void ProcessAfterOpen();
    void ProcessBeforeClose();
    void ProcessAfterClose();
    // The event thread found the device gone: fires OnDeviceLost, unless the port is closing.
    // The port stays open; what to do about it is the application's.
    void ProcessDeviceLost(std::int32_t osError);
    // Window procedure of the hidden window under smWindowSync: replies at once, then services
    // the one event whose OS bit is wParam.
    std::intptr_t SyncWindowProc(std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam);

    // Settings.
    TBaudRate BaudRate() const { return baudRate_; }
    void SetBaudRate(TBaudRate value);
    std::int32_t CustomBaudRate() const { return customBaudRate_; }
    void SetCustomBaudRate(std::int32_t value);
    const std::string& Port() const { return port_; }
    void SetPort(const std::string& value);
    TStopBits StopBits() const { return stopBits_; }
    void SetStopBits(TStopBits value);
    TDataBits DataBits() const { return dataBits_; }
    void SetDataBits(TDataBits value);
    bool DiscardNull() const { return discardNull_; }
    void SetDiscardNull(bool value);
    char EventChar() const { return eventChar_; }
    void SetEventChar(char value);
    TComEvents Events() const { return events_; }
    void SetEvents(TComEvents value) { events_ = value; }
    TSyncMethod SyncMethod() const { return syncMethod_; }
    void SetSyncMethod(TSyncMethod value);
    TStoredProps StoredProps() const { return storedProps_; }
    void SetStoredProps(TStoredProps value) { storedProps_ = value; }
    std::uint32_t CodePage() const { return codePage_; }
    void SetCodePage(std::uint32_t value) { codePage_ = value; }
    // Reads True only while the stored flag is True and no link takes received data.
    bool TriggersOnRxChar() const { return triggersOnRxChar_ && !hasLink_; }
    void SetTriggersOnRxChar(bool value);

    TComBuffer& Buffer() { return *buffer_; }
    TComParity& Parity() { return *parity_; }
    TComTimeouts& Timeouts() { return *timeouts_; }
    TComFlowControl& FlowControl() { return *flowControl_; }
    // Whole-group assignment: the fields are copied, then the group is re-applied.
    void SetBuffer(const TComBuffer& value);
    void SetParity(const TComParity& value);
    void SetTimeouts(const TComTimeouts& value);
    void SetFlowControl(const TComFlowControl& value);

    // The OS handle of the open device (INVALID_HANDLE_VALUE while closed).
    HANDLE Handle() const { return handle_; }
    // The hidden window that receives the event thread's messages under smWindowSync.
    THiddenWindow* HiddenWindow() const { return window_.get(); }
    bool ThreadCreated() const { return threadCreated_; }
    // Expires when the port is destroyed: work queued for the main thread on the port's behalf
    // checks it, so an error reported late never reaches a port (or a window) that has gone.
    std::weak_ptr<void> LifeToken() const { return lifeToken_; }
    const TComThread* EventThread() const { return thread_.get(); }

    // Handler slots. Setting or clearing one while the port is open changes which events its
    // event thread waits for: it wakes only for events that a handler or a link would see.
    TRxCharEvent OnRxChar{this};
    TRxBufEvent OnRxBuf{this};
    TNotifyEvent OnTxEmpty{this};
    TNotifyEvent OnBreak{this};
    TNotifyEvent OnRing{this};
    TComSignalEvent OnCTSChange{this};
    TComSignalEvent OnDSRChange{this};
    TComSignalEvent OnRLSDChange{this};
    TComErrorEvent OnError{this};
    TNotifyEvent OnRxFlag{this};
    TNotifyEvent OnAfterOpen{this};
    TNotifyEvent OnAfterClose{this};
    TNotifyEvent OnBeforeOpen{this};
    TNotifyEvent OnBeforeClose{this};
    TNotifyEvent OnRx80Full{this};
    TComExceptionEvent OnException{this};
    TComLostEvent OnDeviceLost{this};

  protected:
    void Loaded() override;

    // Handler-calling operations: each calls its handler when one is set.
    virtual void FireAfterClose();
    virtual void FireAfterOpen();
    virtual void FireBeforeClose();
    virtual void FireBeforeOpen();
    virtual void FireRxChar(std::int32_t count);
    virtual void FireRxBuf(const char* buffer, std::int32_t count);
    virtual void FireTxEmpty();
    virtual void FireBreak();
    virtual void FireRing();
    virtual void FireRxFlag();
    virtual void FireCTSChange(bool onOff);
    virtual void FireDSRChange(bool onOff);
    virtual void FireError(TComErrors errors);
    virtual void FireRLSDChange(bool onOff);
    virtual void FireRx80Full();
    virtual void FireDeviceLost(std::int32_t osError);

  private:
    std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);
    // A value of a settings group changed: the group is applied again to an open device.
    void GroupChanged(TPersistent& group) override;
    // The event thread's batches and news of a lost device. A handler's failure is shown on the
    // main thread once the hand-over has returned, unless the port has gone by then; delivery
    // goes on with the next batch.
    void EventsArrived(TComEvents events) override;
    void DeviceLost(std::int32_t osError) override;
    void ReportLater(std::exception_ptr error);
    // Runs one of the event thread's hand-overs on the main thread. A handler that closes the
    // port there releases the thread from waiting for this hand-over, so that the thread can
    // end while the handler waits for it.
    void ServeHandOver(const std::function<void()>& work) override;
    // The events some handler or link would see, of those in Events; received bytes and line
    // errors always count (servicing them reads the device).
    TComEvents WatchedEvents() const;
    // Sets the device's event mask to the watched events while the event thread runs.
    void HandlersChanged() override;
    void WatchEvents();
    bool CanApply() const;
    void ReportModemLines(bool open);
    void NoteLinkReaders();
    // ClearCommError: the line's error bits into `errors`; returns the bytes waiting to be read.
    DWORD ClearLineErrors(DWORD& errors);
    // Visits the links. The count is taken first, and a handler that detaches a link cuts the
    // visit short rather than reading past the list.
    template <typename Visit>
    void ForEachLink(Visit visit) {
        const size_t count = links_.size();
        for (size_t i = 0; i < count && i < links_.size(); ++i) visit(*links_[i]);
    }
    std::int32_t FailedToStart(TPortRequest* request, PortErrorCode code, std::int64_t osError);
    void CreateEventThread();
    void DestroyEventThread();
    template <typename T>
    void SetLineSetting(T& field, T value);

    std::unique_ptr<TComThread> thread_;
    TQueuedCall* servedHandOver_ = nullptr;  // the thread's hand-over running on the main thread
    DWORD watchedMask_ = 0;                  // the event mask last given to the device
    RxBlock spareBlock_;                     // lent to each receive event, so its buffer is kept
    TSpareRequest spareRequest_;             // lent to each WriteText and ReadBytes
    bool threadCreated_ = false;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::unique_ptr<THiddenWindow> window_;
    std::vector<TComLink*> links_;
    bool triggersOnRxChar_ = true;
    int threadPriority_ = 0;  // normal; no operation changes it
    bool hasLink_ = false;
    bool connected_ = false;
    bool closing_ = false;
    bool connectedWhileLoading_ = false;
    TBaudRate baudRate_ = br9600;
    std::int32_t customBaudRate_ = 9600;
    std::string port_ = "COM1";
    TStopBits stopBits_ = sbOneStopBit;
    TDataBits dataBits_ = dbEight;
    bool discardNull_ = false;
    char eventChar_ = 0;
    TComEvents events_ = kAllComEvents;
    std::unique_ptr<TComBuffer> buffer_;
    std::unique_ptr<TComParity> parity_;
    std::unique_ptr<TComTimeouts> timeouts_;
    std::unique_ptr<TComFlowControl> flowControl_;
    TSyncMethod syncMethod_ = smThreadSync;
    TStoredProps storedProps_{spBasic};
    std::uint32_t codePage_ = 0;
};

// The port as the station declares it: the same component, all of its settings public.
class TComPort : public TCustomComPort {
  public:
    using TCustomComPort::TCustomComPort;
};
