// libserialport the way its documentation shows for event-driven use: an event set with
// RX_READY and ERROR, sp_wait, then a non-blocking read of what waits.

#include <libserialport.h>

#include <algorithm>
#include <cstdio>

#include "adapters.h"

namespace peers {

namespace {

struct PortCloser {
    void operator()(sp_port* port) const {
        sp_close(port);
        sp_free_port(port);
    }
};
struct EventSetFreer {
    void operator()(sp_event_set* set) const { sp_free_event_set(set); }
};

bool Configure(sp_port* port) {
    return sp_open(port, SP_MODE_READ_WRITE) == SP_OK && sp_set_baudrate(port, 115200) == SP_OK &&
           sp_set_bits(port, 8) == SP_OK && sp_set_parity(port, SP_PARITY_NONE) == SP_OK &&
           sp_set_stopbits(port, 1) == SP_OK &&
           sp_set_flowcontrol(port, SP_FLOWCONTROL_NONE) == SP_OK;
}

// sp_wait takes 0 as "forever", so a deadline that has come is waited for as 1 ms at least.
unsigned WaitMs(bool polling, std::int64_t nextPollNs) {
    if (!polling) return 0;
    const std::int64_t left = (nextPollNs - NowNs() + 999999) / 1000000;
    return static_cast<unsigned>(std::max<std::int64_t>(left, 1));
}

}  // namespace

int RunLibserialport(ChildContext& context) {
    PacketSink sink(context);
    sp_port* raw = nullptr;
    if (sp_get_port_by_name(context.path.c_str(), &raw) != SP_OK) {
        std::fprintf(stderr, "libserialport: %s\n", sp_last_error_message());
        SendToken(context, kTokenFailed);
        return 1;
    }
    std::unique_ptr<sp_port, PortCloser> port(raw);
    sp_event_set* rawSet = nullptr;
    if (!Configure(port.get()) || sp_new_event_set(&rawSet) != SP_OK ||
        sp_add_port_events(rawSet, port.get(), sp_event(SP_EVENT_RX_READY | SP_EVENT_ERROR)) !=
            SP_OK) {
        std::fprintf(stderr, "libserialport: %s\n", sp_last_error_message());
        SendToken(context, kTokenFailed);
        return 1;
    }
    std::unique_ptr<sp_event_set, EventSetFreer> events(rawSet);
    const bool polling = context.mode == Mode::Poll;
    std::int64_t nextPoll = NowNs() + std::int64_t(kPollIntervalMs) * 1000000;
    ReportReady(context);
    char buffer[4096];
    for (;;) {
        if (sp_wait(events.get(), WaitMs(polling, nextPoll)) != SP_OK) break;
        if (polling && NowNs() >= nextPoll) {
            sp_nonblocking_write(port.get(), PollCommand().data(), PollCommand().size());
            nextPoll += std::int64_t(kPollIntervalMs) * 1000000;
        }
        const int n = sp_nonblocking_read(port.get(), buffer, sizeof buffer);
        if (n < 0) break;
        if (n > 0) sink.Feed(buffer, static_cast<std::size_t>(n));
    }
    ReportHangup(context);
    pause();  // stays open and idle, like the other adapters after a hang-up
    return 0;
}

}  // namespace peers
