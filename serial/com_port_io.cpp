// TCustomComPort: overlapped reads and writes through caller-owned requests.

#include <cstring>

#include "platform/comm.h"
#include "platform/last_error.h"
#include "platform/sync_objects.h"
#include "serial/com_port.h"

namespace {
bool Started(BOOL ok) {
    return ok || GetLastError() == ERROR_IO_PENDING;
}

// The request of one WriteText or ReadBytes: the port's spare one, lent out for the call and
// handed back on every way out, so that a call makes no event of its own. A call that finds it
// lent (a write from a handler that runs inside another call) gets one made for it alone.
class OwnRequest {
  public:
    explicit OwnRequest(TSpareRequest& spare) : spare_(spare) {
        if (!spare_) {
            request_ = TCustomComPort::NewRequest();
            return;
        }
        // As a new request: the block zeroed but for its event, which is signalled.
        request_ = spare_.release();
        const HANDLE event = request_->Overlapped.hEvent;
        *request_ = TPortRequest{};
        request_->Overlapped.hEvent = event;
        SetEvent(event);
    }
    ~OwnRequest() {
        if (spare_)
            TCustomComPort::DisposeRequest(request_);
        else
            spare_.reset(request_);
    }
    OwnRequest(const OwnRequest&) = delete;
    OwnRequest& operator=(const OwnRequest&) = delete;
    TPortRequest* get() const { return request_; }

  private:
    TSpareRequest& spare_;
    TPortRequest* request_;
};
}  // namespace

void TPortRequestDisposer::operator()(TPortRequest* request) const {
    TCustomComPort::DisposeRequest(request);
}

TPortRequest* TCustomComPort::NewRequest() {
    auto* request = new TPortRequest;
    request->Overlapped.hEvent = CreateEventA(nullptr, 1, 1, nullptr);
    return request;
}

void TCustomComPort::DisposeRequest(TPortRequest*& request) {
    if (!request) return;
    CloseHandle(request->Overlapped.hEvent);
    delete request;
    request = nullptr;
}

std::int32_t TCustomComPort::StartWrite(const void* buffer, std::int32_t count,
                                        TPortRequest* request) {
    if (!request) {
        ReportPortError(PortErrorCode::InvalidAsync, 0);
        return 0;  // nothing to write with, even when a handler took the error
    }
    if (handle_ == INVALID_HANDLE_VALUE)
        return FailedToStart(request, PortErrorCode::PortNotOpen, kPortNotOpenWinError);
    request->Kind = rqWrite;
    request->StartFailed = false;
    request->Data.reset();
    request->Size = 0;
    if (count > 0) {
        request->Data = std::make_unique<char[]>(static_cast<size_t>(count));
        std::memcpy(request->Data.get(), buffer, count);
        request->Size = count;
    }
    DWORD written = 0;
    if (!Started(WriteFile(handle_, buffer, static_cast<DWORD>(count < 0 ? 0 : count), &written,
                           &request->Overlapped)))
        return FailedToStart(request, PortErrorCode::WriteFailed, GetLastError());
    BroadcastLinkSignal(lnTxActivity, true);
    return static_cast<std::int32_t>(written);
}

// With an OnException handler the caller goes on after the report; the request is marked so
// that finishing it neither waits for an operation that never started nor reports it again.
std::int32_t TCustomComPort::FailedToStart(TPortRequest* request, PortErrorCode code,
                                           std::int64_t osError) {
    ReportPortError(code, osError);
    request->StartFailed = true;
    return 0;
}

std::int32_t TCustomComPort::StartWriteText(const std::string& text, TPortRequest* request) {
    if (text.empty()) return 0;
    return StartWrite(text.data(), static_cast<std::int32_t>(text.size()), request);
}

std::int32_t TCustomComPort::WriteText(const std::string& text) {
    OwnRequest request(spareRequest_);
    StartWriteText(text, request.get());
    return FinishRequest(request.get());
}

std::int32_t TCustomComPort::StartRead(void* buffer, std::int32_t count, TPortRequest* request) {
    if (!request) {
        ReportPortError(PortErrorCode::InvalidAsync, 0);
        return 0;
    }
    request->Kind = rqRead;
    if (handle_ == INVALID_HANDLE_VALUE)
        return FailedToStart(request, PortErrorCode::PortNotOpen, kPortNotOpenWinError);
    request->StartFailed = false;
    DWORD read = 0;
    if (!Started(ReadFile(handle_, buffer, static_cast<DWORD>(count < 0 ? 0 : count), &read,
                          &request->Overlapped)))
        return FailedToStart(request, PortErrorCode::ReadFailed, GetLastError());
    return static_cast<std::int32_t>(read);
}

std::int32_t TCustomComPort::ReadBytes(void* buffer, std::int32_t count) {
    OwnRequest request(spareRequest_);
    StartRead(buffer, count, request.get());
    return FinishRequest(request.get());
}

std::int32_t TCustomComPort::FinishRequest(TPortRequest* request) {
    if (!request) {
        ReportPortError(PortErrorCode::InvalidAsync, 0);
        return 0;
    }
    // Its start failed and said so; waiting for it would wait for ever.
    if (request->StartFailed) return 0;
    DWORD transferred = 0;
    if (WaitForSingleObject(request->Overlapped.hEvent, INFINITE) != WAIT_OBJECT_0 ||
        !GetOverlappedResult(handle_, &request->Overlapped, &transferred, 0))
        ReportPortError(
            request->Kind == rqWrite ? PortErrorCode::WriteFailed : PortErrorCode::ReadFailed,
            GetLastError());
    if (request->Kind == rqRead) {
        if (LinksListen(lnRxActivity) && ReceivedCount() == 0)
            BroadcastLinkSignal(lnRxActivity, false);
    } else if (request->Data) {
        // Only a write reports its bytes: a record reused for a read still holds the copy of
        // its last write, which was reported when that write finished.
        BroadcastTxBytes(request->Data.get(), request->Size);
    }
    return static_cast<std::int32_t>(transferred);
}

void TCustomComPort::CancelRequests() {
    if (!PurgeComm(handle_, PURGE_TXABORT | PURGE_RXABORT))
        ReportPortError(PortErrorCode::PurgeFailed, GetLastError());
}
