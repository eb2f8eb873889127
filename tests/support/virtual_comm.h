#pragma once
// In-memory communication devices for tests: registered under a port name, opened by
// CreateFileA like a real device, and driven from the test: feed received bytes, read what was
// written, raise line errors, breaks, rings and modem-line changes, make a call fail.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/posix/comm_device.h"

// The calls a test can make fail.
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
    Count
};

class VirtualComDevice : public CommDevice {
  public:
    // Registers a device under `name` (the port name after "\\.\"); replaces an earlier one.
    static std::shared_ptr<VirtualComDevice> Register(const std::string& name);
    static void Unregister(const std::string& name);

    // Opening, as CreateFileA does it: fails with ERROR_ACCESS_DENIED while open.
    HANDLE Open();
    bool IsOpen();

    void Feed(std::string_view bytes);
    // Bytes received with a parity or framing error (CE_RXPARITY / CE_FRAME).
    void FeedWithError(char byte, DWORD errorBit);
    void RaiseLineError(DWORD errorBits);
    void RaiseBreak();
    void Ring();
    // Sets the modem input lines (MS_* bits); changed lines raise their events.
    void SetModemLines(DWORD status);
    void Vanish();
    // What went out on the line: the bytes written, and the XON and XOFF characters that input
    // flow control sent among them.
    std::string TakeWritten();
    // The level of an output line that input flow control drives.
    bool FlowLineOn(FlowLine line);
    // Bytes written that have not left the device yet, as a UART still sending them.
    void SetPendingOutput(DWORD count);

    // Makes a call fail with `code` until cleared with 0. Opening fails with FailOpen.
    void FailCall(CommCall call, DWORD code);
    void FailOpen(DWORD code);
    // Makes every comm-event wait start, then end at once with `code`, as a driver that cannot
    // wait does (Wine's serial ports on pseudo-terminals end them with 995); 0 clears it. With
    // a `count`, only that many waits fail.
    void FailWaits(DWORD code, int count = 0);
    // How often the received bytes were taken (each hand-over of a receive event takes them).
    int Takes();
    // Refuses a speed in SetCommState with `code`.
    void RefuseBaudRate(DWORD baud, DWORD code);

    DCB LastState();
    COMMTIMEOUTS LastTimeouts();
    DWORD InQueueSize();
    DWORD OutQueueSize();
    DWORD Mask();

    BOOL Setup(DWORD inQueue, DWORD outQueue) override;
    BOOL SetState(const DCB& dcb) override;
    BOOL SetTimeouts(const COMMTIMEOUTS& timeouts) override;
    BOOL ClearError(DWORD* errors, COMSTAT* status) override;
    BOOL ModemStatus(DWORD* status) override;
    BOOL Purge(DWORD flags) override;
    BOOL SetMask(DWORD mask) override;
    BOOL WaitEvent(DWORD* mask, OVERLAPPED* overlapped) override;
    BOOL Read(void* buffer, DWORD count, DWORD* transferred, OVERLAPPED* overlapped) override;
    // Fails as ReadFile does.
    BOOL TakeReceived(RxBlock& bytes) override;
    BOOL Write(const void* buffer, DWORD count, DWORD* transferred,
               OVERLAPPED* overlapped) override;

  protected:
    DWORD ApplyState(const DCB& dcb, InputFlowDuties* duties) override;
    void TakeInput() override {}
    DWORD SendBytes(const BYTE* data, DWORD count, DWORD* sent) override;
    DWORD ReadModem(DWORD* status) override;
    DWORD FlushDevice(DWORD) override { return 0; }
    DWORD PendingOutput() override { return pendingOutput_; }
    void ReleaseDevice() override { open_ = false; }
    DWORD DriveFlowLine(FlowLine line, bool on) override;
    DWORD SendFlowChar(bool xon) override;

  private:
    // The code a test chose for the call, 0 for none; sets the last error.
    bool Injected(CommCall call);

    bool open_ = false;
    DWORD openError_ = 0;
    DWORD modem_ = 0;
    DWORD refusedBaud_ = 0;
    DWORD refusedCode_ = 0;
    std::string written_;
    std::array<DWORD, static_cast<size_t>(CommCall::Count)> injected_{};
    DWORD pendingOutput_ = 0;
    DWORD waitFailure_ = 0;
    int waitFailures_ = 0;  // waits still to fail; 0 for every one
    int takes_ = 0;
    bool rtsOn_ = false;
    bool dtrOn_ = false;
};
