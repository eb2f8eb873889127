#pragma once
// Inside the platform layer: what every communication device does the same way, whatever its
// backend. Received bytes go through a receive queue of our own (sized by SetupComm), so events
// are raised when bytes arrive, as the Windows driver does, and not while they merely wait.
// Backends (a termios device, an in-memory device) supply the raw input, output, line settings
// and modem lines.

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/comm.h"
#include "platform/event_object.h"

// The calls a test can make fail on a virtual device.
enum class CommCall {
    SetupComm,
    SetCommState,
    SetCommTimeouts,
    ClearCommError,
    GetCommModemStatus,
    PurgeComm,
    SetCommMask,
    WaitCommEvent,
    ReadFile,
    WriteFile,
    GetOverlappedResult,
    Count
};

class CommDevice : public KernelObject,
                   public WaitSource,
                   public std::enable_shared_from_this<CommDevice> {
  public:
    CommDevice();
    ~CommDevice() override;
    void OnClose() override;

    BOOL Setup(DWORD inQueue, DWORD outQueue);
    BOOL SetState(const DCB& dcb);
    BOOL GetState(DCB* dcb);
    BOOL SetTimeouts(const COMMTIMEOUTS& timeouts);
    BOOL GetTimeouts(COMMTIMEOUTS* timeouts);
    BOOL ClearError(DWORD* errors, COMSTAT* status);
    BOOL ModemStatus(DWORD* status);
    BOOL Purge(DWORD flags);
    BOOL SetMask(DWORD mask);
    BOOL WaitEvent(DWORD* mask, OVERLAPPED* overlapped);
    BOOL Read(void* buffer, DWORD count, DWORD* transferred, OVERLAPPED* overlapped);
    BOOL Write(const void* buffer, DWORD count, DWORD* transferred, OVERLAPPED* overlapped);
    // Fails the call with the injected code, if one is set for it; only a test's virtual device
    // has any, so a real device answers without taking its lock.
    virtual bool Injected(CommCall) { return false; }

    int AddPollFds(std::vector<pollfd>& fds) override;
    void Pump() override;
    bool Vanished() override;

  protected:
    // Backend operations, called with mu_ held.
    virtual int DeviceFd() const { return -1; }
    virtual DWORD ApplyState(const DCB& dcb) = 0;
    // Moves what the device has received into the queue through ArriveByte/ArriveError.
    virtual void TakeInput() = 0;
    // Sends as much as the device takes now; sets *sent.
    virtual DWORD SendBytes(const BYTE* data, DWORD count, DWORD* sent) = 0;
    virtual DWORD ReadModem(DWORD* status) = 0;
    virtual DWORD FlushDevice(DWORD purgeFlags) = 0;
    virtual DWORD PendingOutput() { return 0; }
    // Bytes the device holds that a full queue has not taken in yet; they count as received,
    // and reads take them in as the queue empties.
    virtual DWORD WaitingInDevice() { return 0; }
    virtual void ReleaseDevice() {}

    // For backends, with mu_ held.
    void ArriveByte(BYTE byte, bool parityError = false);
    // A run of plain bytes (no parity error) from one read of the device: queued as ArriveByte
    // queues each, their events raised together, so one read completes one wait rather than
    // completing it with the first byte and latching another event for the rest.
    void ArriveBytes(const BYTE* data, std::size_t count);
    void ArriveError(DWORD errorBits);
    void ArriveEvents(DWORD eventBits);
    void MarkVanished();
    DWORD RxRoom() const;
    void WakeReaders();
    void ResetState();  // a fresh open
    void AfterWrite();

    std::mutex mu_;
    DCB dcb_{};
    COMMTIMEOUTS timeouts_{};
    bool closed_ = false;
    bool vanished_ = false;
    DWORD inQueue_ = 4096;
    DWORD outQueue_ = 4096;
    DWORD mask_ = 0;

  private:
    BOOL WaitForInput(DWORD& got, DWORD count, BYTE* out);
    void TryCompleteWait();
    void CompleteWait(DWORD events, DWORD error);
    void ReadWake();

    std::deque<BYTE> rx_;
    DWORD errors_ = 0;
    DWORD latched_ = 0;
    bool rx80Raised_ = false;
    bool txDrainPending_ = false;
    int txCheckDelay_ = 1;
    DWORD* waitMask_ = nullptr;
    OVERLAPPED* waitOverlapped_ = nullptr;
    std::shared_ptr<EventObject> waitEvent_;
    int rxWake_;
};

// The device behind a handle, or null with ERROR_INVALID_HANDLE set.
std::shared_ptr<CommDevice> CommDeviceOf(HANDLE handle);
