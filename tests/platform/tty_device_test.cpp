// The terminal device against drivers that behave as real hardware does: an adapter that rounds
// the speed, error counters that ran before our open, modem lines that change.

#include <gtest/gtest.h>

#include "platform/comm.h"
#include "platform/last_error.h"
#include "platform/posix/named_devices.h"
#include "platform/sync_objects.h"
#include "support/scripted_tty.h"

namespace {

// 8N1 at the given speed, binary, with the usual XON/XOFF characters.
DCB Line(DWORD baud) {
    DCB d{};
    d.DCBlength = 28;
    d.BaudRate = baud;
    d.Flags = DCB_BINARY;
    d.ByteSize = 8;
    d.XonChar = 17;
    d.XoffChar = 19;
    return d;
}

class TtyOnHardware : public ::testing::Test {
  protected:
    // The scripted tty's state is shared with the test, which sets speed rounding, counters and
    // modem lines through it.
    void SetUp() override { state = RegisterScriptedTty("ttyHW0"); }
    void TearDown() override {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        UnregisterNamedDevice("ttyHW0");
    }
    void Open() {
        handle = CreateFileA("\\\\.\\ttyHW0", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
    }
    // Returns and clears the error bits, and fills *queued with cbInQue when asked.
    DWORD TakeErrors(DWORD* queued = nullptr) {
        DWORD errors = 0;
        COMSTAT status{};
        EXPECT_TRUE(ClearCommError(handle, &errors, &status));
        if (queued) *queued = status.cbInQue;
        return errors;
    }
    std::shared_ptr<ScriptedTtyState> state;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

}  // namespace

TEST_F(TtyOnHardware, ASpeedTheDriverRoundsIsTakenWithinAUartsToleranceAndRefusedBeyond) {
    Open();
    const DCB start = Line(9600);
    ASSERT_TRUE(SetCommState(handle, &start));
    struct Case {
        DWORD asked, taken;
        bool accepted;
    } cases[] = {
        {115200, 115384, true},                       // CP2102N and CP2104
        {115200, 115200, true},  {1200, 1234, true},  // 2.8 %
        {115200, 111000, false},                      // 3.6 %
        {250000, 115200, false},                      // a UART whose clock stops short of the speed
    };
    // The speed the line should hold: the last accepted speed, as the driver took it.
    DWORD last = 9600;
    for (const Case& c : cases) {
        // Only the asked speed is rounded; every other speed, 9600 included, passes unchanged.
        state->roundSpeed = [&c](DWORD s) { return s == c.asked ? c.taken : s; };
        const DCB dcb = Line(c.asked);
        // 115384 is 0.16 % off 115200 and 1234 is 2.8 % off 1200, so both are accepted. 111000 is
        // 3.6 % short and is refused, and the line stays at 1234 from the case before.
        EXPECT_EQ(SetCommState(handle, &dcb) != 0, c.accepted) << c.asked << " as " << c.taken;
        if (c.accepted) {
            last = c.taken;
        } else {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        }
        EXPECT_EQ(state->line.speed, last) << "a refused speed leaves the line as it was";
    }
}

TEST_F(TtyOnHardware, LineErrorsCountFromOurOpenAndAreToldApartByTheCounterThatMoved) {
    // The UART has seen errors of every kind before this program opened it.
    state->counters = {.frame = 7, .parity = 3, .brk = 4, .overrun = 2, .bufOverrun = 1};
    // Open takes the counters as they stand, so the 7 frame errors and the others before it never
    // show.
    Open();
    ASSERT_TRUE(SetCommMask(handle, EV_ERR | EV_BREAK | EV_RXCHAR));

    // One frame error after the open, and an input in which \xFF \x00 marks the byte after it:
    // four raw bytes, two queued.
    state->counters.frame++;
    state->Receive(std::string("a\xFF\x00x", 4));
    DWORD queued = 0;
    EXPECT_EQ(TakeErrors(&queued), CE_FRAME) << "no stale break, parity or overrun";
    EXPECT_EQ(queued, 2u);

    struct Case {
        std::string raw;
        // A member pointer naming the counter each case moves.
        uint32_t TtyCounters::*counter;
        DWORD errors;
    } cases[] = {
        {std::string("\xFF\x00\x00", 3), &TtyCounters::brk, CE_BREAK},
        {std::string("\xFF\x00y", 3), &TtyCounters::parity, CE_RXPARITY},
        {"bc", &TtyCounters::overrun, CE_OVERRUN},  // an overrun is only in the counters
        {"d", &TtyCounters::bufOverrun, CE_RXOVER},
        {std::string("\xFF\x00\x00", 3), &TtyCounters::frame, CE_FRAME},  // a NUL badly framed
    };
    // The same marked NUL counts as a break or as a framing error, depending on which counter
    // moved with it; plain bytes carry the overruns.
    for (const Case& c : cases) {
        {
            // The counters shared with the scripted device are changed under its mutex.
            std::lock_guard lock(state->mu);
            ++(state->counters.*c.counter);
        }
        state->Receive(c.raw);
        EXPECT_EQ(TakeErrors(), c.errors) << c.errors;
    }
}

TEST_F(TtyOnHardware, WithoutCountersAMarkedNulIsABreakAndAnythingElseAFramingError) {
    // Without counters to consult, the mark alone decides: a marked NUL means a break.
    state->keepsCounters = false;
    Open();
    state->Receive(std::string("\xFF\x00\x00", 3));
    EXPECT_EQ(TakeErrors(), CE_BREAK);
    state->Receive(std::string("\xFF\x00z", 3));
    EXPECT_EQ(TakeErrors(), CE_FRAME);
}

TEST_F(TtyOnHardware, ModemLineChangesCompleteACommEventWaitAndClosingEndsTheWatch) {
    Open();
    ASSERT_TRUE(SetCommMask(handle, EV_CTS | EV_DSR | EV_RLSD | EV_RING));
    // Manual-reset and starting unsignalled, so it fires only when a wait completes.
    HANDLE event = CreateEventA(nullptr, 1, 0, nullptr);
    OVERLAPPED ov{};
    ov.hEvent = event;
    DWORD mask = 0;
    struct Step {
        int lines;
        DWORD events;
    } steps[] = {
        {kTtyCts, EV_CTS},
        {kTtyCts | kTtyDsr | kTtyCar, EV_DSR | EV_RLSD},
        {kTtyCts | kTtyDsr | kTtyCar | kTtyRng, 0},  // a ring is told as it ends
        {kTtyCts | kTtyDsr | kTtyCar, EV_RING},
        {0, EV_CTS | EV_DSR | EV_RLSD},
    };
    for (const Step& s : steps) {
        // Each change is made only once the watcher is waiting on the modem lines.
        ASSERT_TRUE(state->ModemWaitStarted());
        state->SetModem(s.lines);
        // Raising RING reports nothing, so no wait is started for that step; the next step's drop
        // of RING reports EV_RING.
        if (!s.events) continue;
        // The change may be there already (kept until asked for) or still on its way.
        if (!WaitCommEvent(handle, &mask, &ov)) ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
        ASSERT_EQ(WaitForSingleObject(event, 2000), WAIT_OBJECT_0) << s.lines;
        EXPECT_EQ(mask, s.events) << s.lines;
    }
    // Closing while the watcher is blocked must still return TRUE.
    ASSERT_TRUE(state->ModemWaitStarted());
    EXPECT_TRUE(CloseHandle(handle)) << "closing ends the watcher's wait";
    // Keeps TearDown from closing the handle again.
    handle = INVALID_HANDLE_VALUE;
    CloseHandle(event);
}
