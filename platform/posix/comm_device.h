#pragma once
// Inside the platform layer: what every communication device does the same way, whatever its
// backend. Received bytes go through a receive queue of our own (sized by SetupComm), so events
// are raised when bytes arrive, as the Windows driver does, and not while they merely wait.
// Backends (a terminal device, an in-memory device) supply the raw input, output, line settings
// and modem lines; a backend that reads a descriptor reads it straight into the queue's free
// tail (RxTail), so a byte is copied once on its way from the device to the port.
//
// Input flow control that works from the fill of the receive queue is done here where the
// backend's driver cannot do it as asked: handshake on RTS or DTR and XON/XOFF on input, with
// the limits of the device control block (stop when fewer than XoffLim bytes are free, resume
// once no more than XonLim are in use), output held after our XOFF unless TxContinueOnXoff,
// and input dropped while DSR is off when DSRSensitivity is set.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/comm.h"
#include "platform/posix/event_object.h"
#include "platform/posix/rx_queue.h"

enum class FlowLine { kRts, kDtr };

// The input flow control left to the common layer after a backend has applied a device control
// block.
struct InputFlowDuties {
    bool rts = false;  // drive RTS from the queue
    bool dtr = false;  // drive DTR from the queue
    bool xon = false;  // send XOFF and XON from the queue

    bool Any() const { return rts || dtr || xon; }
};

// A speed the driver took within the tolerance of a UART: a clock that cannot divide down to
// the asked speed exactly (a USB adapter gives 115384 for 115200) still talks to the peer.
bool SpeedWithinTolerance(DWORD asked, DWORD taken);

// Queue sizes SetupComm accepts: an input queue that holds at least one byte and neither queue
// larger than the device will keep in memory.
inline constexpr DWORD kMaxCommQueue = 16u << 20;

class CommDevice : public KernelObject,
                   public WaitSource,
                   public std::enable_shared_from_this<CommDevice> {
  public:
    CommDevice();
    ~CommDevice() override;
    void OnClose() override;

    // The communication calls, one each. Virtual so that a device made for tests can fail any
    // of them.
    virtual BOOL Setup(DWORD inQueue, DWORD outQueue);
    virtual BOOL SetState(const DCB& dcb);
    virtual BOOL GetState(DCB* dcb);
    virtual BOOL SetTimeouts(const COMMTIMEOUTS& timeouts);
    virtual BOOL GetTimeouts(COMMTIMEOUTS* timeouts);
    virtual BOOL ClearError(DWORD* errors, COMSTAT* status);
    virtual BOOL ModemStatus(DWORD* status);
    virtual BOOL Purge(DWORD flags);
    virtual BOOL SetMask(DWORD mask);
    BOOL GetMask(DWORD* mask);
    virtual BOOL WaitEvent(DWORD* mask, OVERLAPPED* overlapped);
    virtual BOOL Read(void* buffer, DWORD count, DWORD* transferred, OVERLAPPED* overlapped);
    virtual BOOL Write(const void* buffer, DWORD count, DWORD* transferred, OVERLAPPED* overlapped);
    // Everything received, in one step, clearing the error flags (TakeReceivedBytes): the
    // queue's block is swapped with `bytes`.
    virtual BOOL TakeReceived(RxBlock& bytes);
    // Waits until what was written has left the device, at most for the write timeout of the
    // bytes still queued (without one, for the time they need on the line and a second more).
    virtual BOOL Drain();

    int AddPollFds(std::vector<pollfd>& fds) override;
    void Pump() override;
    bool Vanished() override;

  protected:
    // Backend operations, called with mu_ held.
    virtual int DeviceFd() const { return -1; }
    // Applies the device control block, or refuses it with an error code and keeps the previous
    // one; sets what of input flow control the common layer has to do.
    virtual DWORD ApplyState(const DCB& dcb, InputFlowDuties* duties) = 0;
    // Moves what the device has received into the queue through ArriveByte/ArriveError.
    virtual void TakeInput() = 0;
    // Sends as much as the device takes now; sets *sent.
    virtual DWORD SendBytes(const BYTE* data, DWORD count, DWORD* sent) = 0;
    virtual DWORD ReadModem(DWORD* status) = 0;
    virtual DWORD FlushDevice(DWORD purgeFlags) = 0;
    virtual DWORD PendingOutput() { return 0; }
    // The last bit of the last byte has left the device.
    virtual bool TransmitterEmpty() { return true; }
    // Input flow control: a handshake line or an XON/XOFF character.
    virtual DWORD DriveFlowLine(FlowLine line, bool on) = 0;
    virtual DWORD SendFlowChar(bool xon) = 0;
    // The comm event mask has been set.
    virtual void MaskChanged(DWORD) {}
    // Bytes the device holds that a full queue has not taken in yet; they count as received,
    // and reads take them in as the queue empties.
    virtual DWORD WaitingInDevice() { return 0; }
    virtual void ReleaseDevice() {}

    // For backends, with mu_ held.
    void ArriveByte(BYTE byte, bool parityError = false);
    // A run of plain bytes (no parity error) from one read of the device: queued as ArriveByte
    // queues each, their events raised together, so one read completes one wait rather than
    // completing it with the first byte and latching another event for the rest. Bytes read
    // into RxTail are queued where they lie; the run may be rearranged in place (NULs dropped).
    void ArriveBytes(BYTE* data, std::size_t count);
    // Room behind the receive queue for a read of up to `count` bytes (no more than RxRoom);
    // valid until the next arrival of bytes that were not read into it.
    BYTE* RxTail(std::size_t count) { return rx_.Tail(count); }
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
    // Puts bytes that passed the input rules into the queue, as far as it has room, and
    // raises their events.
    void QueueBytes(const BYTE* data, std::size_t count);
    bool DsrAllowsInput();
    // Output waits while our XOFF stands, unless TxContinueOnXoff.
    bool OutputHeld() const;
    // Stops or resumes the sender as the queue's fill crosses the limits.
    void UpdateInputFlow();
    void SignalInputFlow(bool stop);
    void TryCompleteWait();
    void CompleteWait(DWORD events, DWORD error);
    void ReadWake();

    RxQueue rx_;
    DWORD errors_ = 0;
    DWORD latched_ = 0;
    bool rx80Raised_ = false;
    bool txDrainPending_ = false;
    int txCheckDelay_ = 1;
    InputFlowDuties duties_;
    bool inputStopped_ = false;
    std::condition_variable outputResumed_;  // our XOFF has been taken back
    DWORD* waitMask_ = nullptr;
    OVERLAPPED* waitOverlapped_ = nullptr;
    std::shared_ptr<EventObject> waitEvent_;
    int rxWake_;
    int readersWaiting_ = 0;  // reads asleep in poll: bytes another thread takes in wake them
};

// The device behind a handle, or null with ERROR_INVALID_HANDLE set.
std::shared_ptr<CommDevice> CommDeviceOf(HANDLE handle);
