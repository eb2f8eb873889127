// TCustomComPort: lifecycle, settings, device configuration and error reporting.

#include "serial/com_port.h"

#include "platform/comm.h"
#include "platform/hidden_window.h"
#include "platform/last_error.h"
#include "platform/main_thread.h"
#include "platform/sync_objects.h"
#include "serial/com_thread.h"

// Each settings group is given the port as its owner, so a change to one of its values comes back
// through GroupChanged and is applied to an open device.
TCustomComPort::TCustomComPort(TComponent* owner)
    : TComponent(owner),
      buffer_(std::make_unique<TComBuffer>()),
      parity_(std::make_unique<TComParity>()),
      timeouts_(std::make_unique<TComTimeouts>()),
      flowControl_(std::make_unique<TComFlowControl>()) {
    parity_->SetOwner(this);
    flowControl_->SetOwner(this);
    timeouts_->SetOwner(this);
    buffer_->SetOwner(this);
}

// Closing comes before NotifyFreeing, so close notices still reach attached links.
TCustomComPort::~TCustomComPort() {
    // A destructor cannot pass an error on; one from closing is shown like any other.
    try {
        ClosePort();
    } catch (...) {
        HandleApplicationException(this, std::current_exception());
    }
    NotifyFreeing();  // linked components detach while the link list still exists
}

// The steps run in a fixed order: before-open handlers, device open, configuration, event thread,
// then after-open notices. A failure in configuring closes the device again and rethrows, so
// ProcessAfterOpen is not reached.
void TCustomComPort::OpenPort() {
    if (connected_) return;
    ProcessBeforeOpen();
    OpenDevice();
    // This flag is set before configuring because each Apply step returns at once while CanApply
    // is false.
    connected_ = true;
    try {
        ConfigureDevice();
    } catch (...) {
        CloseDevice();
        connected_ = false;
        throw;
    }
    // With no events selected, no thread is created, and ClosePort then skips DestroyEventThread.
    if (events_.Empty()) {
        threadCreated_ = false;
    } else {
        CreateEventThread();
    }
    ProcessAfterOpen();
}

void TCustomComPort::CreateEventThread() {
    if (syncMethod_ == smWindowSync)
        window_ =
            std::make_unique<THiddenWindow>([this](UINT message, WPARAM wParam, LPARAM lParam) {
                return SyncWindowProc(message, wParam, lParam);
            });
    // Only the events that a handler or a link would see wake the thread.
    WatchEvents();
    // The port hands itself to the thread as its event sink. The thread's batches, lost-device
    // news and hand-overs then come back through EventsArrived, DeviceLost and ServeHandOver.
    TComEventSink& sink = *this;
    thread_ = std::make_unique<TComThread>(handle_, syncMethod_, window_.get(), sink);
    thread_->SetPriority(threadPriority_);
    thread_->Start();
    threadCreated_ = true;
}

// Before-close handlers run while the device is still open. Pending requests are cancelled before
// the thread stops, and the handle is closed last.
void TCustomComPort::ClosePort() {
    if (!connected_) return;
    ProcessBeforeClose();
    // What a finished write handed to the device leaves the line before anything is purged;
    // the wait is bounded by the write timeout, and a device that has gone ends it at once.
    DrainOutput(handle_);
    CancelRequests();
    if (threadCreated_) {
        closing_ = true;  // a loss the thread reports while it ends is no news any more
        DestroyEventThread();
        closing_ = false;
    }
    CloseDevice();
    connected_ = false;
    ProcessAfterClose();
}

// A stop is requested first, so the thread's wait ends and the reset below can complete.
void TCustomComPort::DestroyEventThread() {
    thread_->RequestStop();
    if (servedHandOver_) ReleaseCall(*servedHandOver_);  // closed by one of its handlers
    thread_.reset();  // waits for the thread's end, serving its pending hand-over
    threadCreated_ = false;
    // The window is destroyed only after the thread that was given its pointer has ended.
    if (syncMethod_ == smWindowSync) window_.reset();
}

// During loading the wish is only remembered; Loaded acts on it once all properties are set.
void TCustomComPort::SetConnected(bool value) {
    if (Loading()) {
        connectedWhileLoading_ = value;
        return;
    }
    if (value)
        OpenPort();
    else
        ClosePort();
}

// OpenPort returns at once while connected_ is set, so the flag is cleared first. An opening error
// is shown rather than thrown out of loading.
void TCustomComPort::Loaded() {
    if (!connectedWhileLoading_) return;
    connectedWhileLoading_ = false;
    connected_ = false;
    try {
        OpenPort();
    } catch (...) {
        HandleApplicationException(this, std::current_exception());
    }
}

// The device-namespace prefix turns, for example, "COM1" into \\.\COM1. Share mode 0 opens the
// port exclusively, and the overlapped flag is what the read and write requests rely on.
void TCustomComPort::OpenDevice() {
    const std::string name = "\\\\.\\" + port_;
    handle_ = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) ReportPortError(PortErrorCode::OpenFailed, GetLastError());
}

// The handle is reset only when CloseHandle succeeds.
void TCustomComPort::CloseDevice() {
    if (handle_ != INVALID_HANDLE_VALUE && CloseHandle(handle_)) handle_ = INVALID_HANDLE_VALUE;
}

// Buffer sizes go first, then the DCB, then the timeouts.
void TCustomComPort::ConfigureDevice() {
    ApplyBufferSizes();
    ApplyLineSettings();
    ApplyTimeoutSettings();
}

// While closed or loading, setters only store values; ConfigureDevice applies them all at the next
// open.
bool TCustomComPort::CanApply() const {
    return connected_ && !Loading();
}

// Parity and flow control both fall to ApplyLineSettings, because both are written into the DCB.
void TCustomComPort::GroupChanged(TPersistent& group) {
    if (&group == timeouts_.get())
        ApplyTimeoutSettings();
    else if (&group == buffer_.get())
        ApplyBufferSizes();
    else
        ApplyLineSettings();
}

// The DCB is built from zero each time, with every field coming from the current settings and the
// groups' Store calls. brCustom passes customBaudRate_ through unchanged, while every other rate
// is mapped by BaudRateValue.
void TCustomComPort::ApplyLineSettings() {
    if (!CanApply()) return;
    DCB dcb{};
    dcb.DCBlength = kDcbLength;
    dcb.BaudRate =
        baudRate_ == brCustom ? static_cast<DWORD>(customBaudRate_) : BaudRateValue(baudRate_);
    // Binary mode is always set, and null stripping is added only when discardNull_ is set.
    SetDcbFlags(dcb, discardNull_ ? DCB_BINARY | DCB_NULL : DCB_BINARY);
    dcb.ByteSize = DataBitsValue(dataBits_);
    dcb.StopBits = StopBitsValue(stopBits_);
    dcb.EvtChar = eventChar_;
    parity_->Store(dcb);
    flowControl_->Store(dcb);
    buffer_->Store(dcb);
    if (!SetCommState(handle_, &dcb))
        ReportPortError(PortErrorCode::SetStateFailed, GetLastError());
}

void TCustomComPort::ApplyTimeoutSettings() {
    if (!CanApply()) return;
    COMMTIMEOUTS t{};
    timeouts_->Store(t);
    if (!SetCommTimeouts(handle_, &t))
        ReportPortError(PortErrorCode::TimeoutsFailed, GetLastError());
}

void TCustomComPort::ApplyBufferSizes() {
    if (!CanApply()) return;
    if (!SetupComm(handle_, static_cast<DWORD>(buffer_->InputSize()),
                   static_cast<DWORD>(buffer_->OutputSize())))
        ReportPortError(PortErrorCode::SetupComFailed, GetLastError());
}

// If ClearCommError fails and the error handler returns, status stays zeroed, so 0 bytes are
// reported.
DWORD TCustomComPort::ClearLineErrors(DWORD& errors) {
    COMSTAT status{};
    if (!ClearCommError(handle_, &errors, &status))
        ReportPortError(PortErrorCode::ClearComFailed, GetLastError());
    return status.cbInQue;
}

// This also clears the line's error bits, which a later TakeLineErrors then no longer sees.
std::int32_t TCustomComPort::ReceivedCount() {
    DWORD errors = 0;
    return static_cast<std::int32_t>(ClearLineErrors(errors));
}

// Every error from ceFrame to ceTxFull is tested against the OS bits. A parity error is dropped
// while parity checking is off, so such a batch can yield an empty set.
TComErrors TCustomComPort::TakeLineErrors() {
    DWORD errors = 0;
    ClearLineErrors(errors);
    TComErrors result;
    for (int e = ceFrame; e <= ceTxFull; ++e) {
        auto error = static_cast<TComError>(e);
        if (error == ceRxParity && !parity_->Check()) continue;
        if (errors & ComErrorBit(error)) result.Include(error);
    }
    return result;
}

// On failure status stays 0, so every signal reads off.
TModemSignals TCustomComPort::ModemSignals() {
    DWORD status = 0;
    // A device without modem lines (ERROR_NOT_SUPPORTED) has them all off, as a
    // pseudo-terminal has on POSIX.
    if (!GetCommModemStatus(handle_, &status) && GetLastError() != ERROR_NOT_SUPPORTED)
        ReportPortError(PortErrorCode::ModemStatFailed, GetLastError());
    TModemSignals result;
    for (int s = sgCTS; s <= sgRLSD; ++s)
        if (status & ModemSignalBit(static_cast<TModemSignal>(s)))
            result.Include(static_cast<TModemSignal>(s));
    return result;
}

// Without a handler this throws, carrying the OS code only when it is positive; codes passed as 0
// are the component's own errors. With a handler it returns, and callers continue after it.
void TCustomComPort::ReportPortError(PortErrorCode code, std::int64_t winError) {
    if (!OnException) {
        if (winError > 0) throw EComPort(code, static_cast<std::int32_t>(winError));
        throw EComPort(code);
    }
    std::string winMessage;
    if (winError > 0) winMessage = SysErrorMessage(GetLastError());
    OnException(this, ExceptionOf(code), ComErrorMessage(code), winError, winMessage);
}

// Setting a property.

template <typename T>
void TCustomComPort::SetLineSetting(T& field, T value) {
    // An equal value returns before anything is written to the device.
    if (field == value) return;
    field = value;
    ApplyLineSettings();
}

void TCustomComPort::SetBaudRate(TBaudRate value) {
    SetLineSetting(baudRate_, value);
}
void TCustomComPort::SetCustomBaudRate(std::int32_t value) {
    SetLineSetting(customBaudRate_, value);
}
void TCustomComPort::SetStopBits(TStopBits value) {
    SetLineSetting(stopBits_, value);
}
void TCustomComPort::SetDataBits(TDataBits value) {
    SetLineSetting(dataBits_, value);
}
void TCustomComPort::SetDiscardNull(bool value) {
    SetLineSetting(discardNull_, value);
}
void TCustomComPort::SetEventChar(char value) {
    SetLineSetting(eventChar_, value);
}

// An open port is closed and reopened under the new name; a closed port only stores it.
void TCustomComPort::SetPort(const std::string& value) {
    if (port_ == value) return;
    port_ = value;
    if (connected_ && !Loading()) {
        ClosePort();
        OpenPort();
    }
}

// The thread and window are created with this method, so a change is refused while open. The value
// stays unchanged if the error handler returns.
void TCustomComPort::SetSyncMethod(TSyncMethod value) {
    if (value == syncMethod_) return;
    if (connected_ && !Loading()) {
        ReportPortError(PortErrorCode::ConnChangeProp, 0);
        return;
    }
    syncMethod_ = value;
}

// While hasLink_ is set the change is reported as an error. If a handler returns, the value is
// still stored, but the getter reads False while the link remains.
void TCustomComPort::SetTriggersOnRxChar(bool value) {
    if (hasLink_) ReportPortError(PortErrorCode::HasLink, 0);
    triggersOnRxChar_ = value;
}

// The fields are copied, then the group is applied at once; this does nothing while the port is
// closed.
void TCustomComPort::SetBuffer(const TComBuffer& value) {
    buffer_->Assign(value);
    ApplyBufferSizes();
}
void TCustomComPort::SetParity(const TComParity& value) {
    parity_->Assign(value);
    ApplyLineSettings();
}
void TCustomComPort::SetTimeouts(const TComTimeouts& value) {
    timeouts_->Assign(value);
    ApplyTimeoutSettings();
}
void TCustomComPort::SetFlowControl(const TComFlowControl& value) {
    flowControl_->Assign(value);
    ApplyLineSettings();
}
