/*
 * Implements a terminal driver whose every answer comes from a ScriptedTtyState that the test also
 * holds, so the test can steer the device while the code under test uses it. Each driver makes a
 * socket pair: the driver reads from its own end, and the state's feedFd, the other end, is what
 * Receive sends raw bytes into. Writes add to `sent` and to `queued` until Transmit empties the
 * queue or an output flush moves the count to `discarded`. SetModem bumps a generation and signals
 * the condition variable that WaitModemChange and ModemWaitStarted wait on. Every access to the
 * shared state holds its mutex.
 */
#include "support/scripted_tty.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/last_error.h"
#include "platform/posix/named_devices.h"
#include "platform/posix/tty_device.h"

namespace {

class ScriptedTty : public TtyDriver {
  public:
    // A newer driver takes over the feed: the older feed end is closed, so Receive always reaches
    // the latest open, and the older driver's reads find the stream ended.
    explicit ScriptedTty(std::shared_ptr<ScriptedTtyState> state) : state_(std::move(state)) {
        int fds[2];
        // Non-blocking, so Read returns -1 with EAGAIN when nothing waits instead of hanging the
        // caller.
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds);
        fd_ = fds[0];
        std::lock_guard lock(state_->mu);
        if (state_->feedFd >= 0) close(state_->feedFd);
        state_->feedFd = fds[1];
    }
    ~ScriptedTty() override { close(fd_); }

    int Fd() const override { return fd_; }
    bool IsPseudoTerminal() const override { return false; }
    ssize_t Read(BYTE* buffer, std::size_t count) override { return read(fd_, buffer, count); }
    // While writeErrno is set, a write fails with it and neither `sent` nor `queued` changes.
    ssize_t Write(const BYTE* data, std::size_t count) override {
        std::lock_guard lock(state_->mu);
        if (state_->writeErrno != 0) {
            errno = state_->writeErrno;
            return -1;
        }
        state_->sent.append(reinterpret_cast<const char*>(data), count);
        // The count stays queued until Transmit zeroes it; OutputQueue reports it meanwhile.
        state_->queued += static_cast<DWORD>(count);
        return static_cast<ssize_t>(count);
    }
    DWORD GetLine(TtyLine* line) override {
        std::lock_guard lock(state_->mu);
        *line = state_->line;
        return 0;
    }
    DWORD SetLine(const TtyLine& line) override {
        std::lock_guard lock(state_->mu);
        state_->line = line;
        // Everything else in `line` is kept as asked; with a roundSpeed that returns 115200 for
        // any input, SetLine with 9600 makes GetLine report 115200.
        if (state_->roundSpeed) state_->line.speed = state_->roundSpeed(line.speed);
        return 0;
    }
    // Input is seen only through the socket, so the waiting count is always 0.
    DWORD InputWaiting(DWORD* count) override {
        *count = 0;
        return 0;
    }
    DWORD OutputQueue(DWORD* count) override {
        std::lock_guard lock(state_->mu);
        *count = state_->queued;
        return 0;
    }
    bool TransmitterEmpty() override { return true; }
    DWORD Flush(bool, bool output) override {
        std::lock_guard lock(state_->mu);
        // An input flush changes nothing; with queued 5 and discarded 2, an output flush leaves
        // queued 0 and discarded 7.
        if (output) state_->discarded += std::exchange(state_->queued, 0);
        return 0;
    }
    DWORD ModemLines(int* lines) override {
        std::lock_guard lock(state_->mu);
        *lines = state_->modem;
        return 0;
    }
    DWORD SetModemLine(int, bool) override { return 0; }
    DWORD SendFlowChar(bool xon) override {
        std::lock_guard lock(state_->mu);
        // The flow character goes into `sent` but not into `queued`.
        state_->sent += xon ? state_->line.xonChar : state_->line.xoffChar;
        return 0;
    }
    bool Counters(TtyCounters* counters) override {
        std::lock_guard lock(state_->mu);
        *counters = state_->counters;
        // The counters are copied either way; the result lets a test play a driver that keeps
        // none.
        return state_->keepsCounters;
    }
    DWORD WaitModemChange(int) override {
        std::unique_lock lock(state_->mu);
        // The generation at entry is what the wait compares against, so only a SetModem made after
        // this point ends it.
        const int seen = state_->generation;
        ++state_->modemWaiters;
        state_->waitingSince = seen;
        // Wakes ModemWaitStarted, which watches modemWaiters and waitingSince.
        state_->changed.notify_all();
        state_->changed.wait(lock, [&] { return cancelled_ || state_->generation != seen; });
        --state_->modemWaiters;
        // cancelled_ is never cleared, so once cancelled, every later wait of this driver returns
        // ERROR_OPERATION_ABORTED at once.
        return cancelled_ ? ERROR_OPERATION_ABORTED : 0;
    }
    void CancelModemWait() override {
        std::lock_guard lock(state_->mu);
        cancelled_ = true;
        // notify_all also wakes other drivers' waits on the same state; their predicates recheck
        // and they go back to waiting.
        state_->changed.notify_all();
    }

  private:
    std::shared_ptr<ScriptedTtyState> state_;
    int fd_ = -1;
    bool cancelled_ = false;  // guarded by the state's mutex
};

}  // namespace

ScriptedTtyState::~ScriptedTtyState() {
    if (feedFd >= 0) close(feedFd);
}

void ScriptedTtyState::Receive(std::string_view raw) {
    std::lock_guard lock(mu);
    (void)!send(feedFd, raw.data(), raw.size(), MSG_NOSIGNAL);
}

bool ScriptedTtyState::ModemWaitStarted() {
    std::unique_lock lock(mu);
    // waitingSince == generation rejects a waiter still counted from before the last change: a
    // wait begun at generation 2 does not count once SetModem has made it 3.
    return changed.wait_for(lock, std::chrono::seconds(2),
                            [&] { return modemWaiters > 0 && waitingSince == generation; });
}

void ScriptedTtyState::SetModem(int lines) {
    std::lock_guard lock(mu);
    // XOR leaves the bits that differ: CTS, DSR and carrier count on either edge, ring only when
    // it was set before, i.e. as it falls.
    const int changed = modem ^ lines;
    if (changed & kTtyCts) ++counters.cts;
    if (changed & kTtyDsr) ++counters.dsr;
    if (changed & kTtyCar) ++counters.dcd;
    if (changed & modem & kTtyRng) ++counters.rng;  // a ring counts as it ends
    modem = lines;
    ++generation;
    // this-> is needed because the local `changed` hides the condition variable.
    this->changed.notify_all();
}

void ScriptedTtyState::Transmit() {
    std::lock_guard lock(mu);
    queued = 0;
}

// Returns a copy taken under the lock, so the test can read while a driver writes.
std::string ScriptedTtyState::Sent() {
    std::lock_guard lock(mu);
    return sent;
}

std::shared_ptr<ScriptedTtyState> RegisterScriptedTty(const std::string& name) {
    auto state = std::make_shared<ScriptedTtyState>();
    // The lambda holds the state, so the state lives as long as the registration even if the test
    // drops its pointer.
    RegisterNamedDevice(name,
                        [state] { return OpenTtyDevice(std::make_unique<ScriptedTty>(state)); });
    return state;
}
