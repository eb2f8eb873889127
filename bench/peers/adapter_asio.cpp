// Boost.Asio's serial_port the way its examples use it: one io_context, async_read_some that
// re-arms itself, a steady_timer for the poll.

#include <boost/asio.hpp>
#include <chrono>
#include <cstdio>

#include "adapters.h"

namespace peers {

namespace {

namespace asio = boost::asio;

// Keeps the port and the poll timer on one io_context. All of their handlers run on the thread
// that calls io.run().
class AsioAdapter {
  public:
    AsioAdapter(ChildContext& context, asio::io_context& io)
        : context_(context), sink_(context), port_(io), timer_(io) {}

    // Each option is set only while no error has occurred, so the message printed is the first
    // failure's.
    bool Open() {
        boost::system::error_code error;
        port_.open(context_.path, error);
        if (!error) port_.set_option(asio::serial_port::baud_rate(115200), error);
        if (!error) port_.set_option(asio::serial_port::character_size(8), error);
        if (!error)
            port_.set_option(asio::serial_port::parity(asio::serial_port::parity::none), error);
        if (!error)
            port_.set_option(asio::serial_port::stop_bits(asio::serial_port::stop_bits::one),
                             error);
        if (!error)
            port_.set_option(asio::serial_port::flow_control(asio::serial_port::flow_control::none),
                             error);
        if (error) std::fprintf(stderr, "asio: %s\n", error.message().c_str());
        return !error;
    }

    void Start() {
        Read();
        // The first deadline is counted from now, so the first poll goes out one interval after
        // Start.
        if (context_.mode == Mode::Poll) Tick(std::chrono::steady_clock::now());
    }

  private:
    // Each handler starts the next read only after Feed has taken the bytes. So at most one read
    // is pending, and buffer_ can be reused.
    void Read() {
        port_.async_read_some(asio::buffer(buffer_), [this](auto error, std::size_t count) {
            if (error) {
                ReportHangup(context_);  // nothing reads any more
                return;
            }
            sink_.Feed(buffer_, count);
            Read();
        });
    }

    // Each deadline is counted from the last deadline, not from when the handler ran, so late
    // wake-ups do not add up. With a 100 ms interval, a handler that runs at 103 ms still sets the
    // next deadline at 200 ms.
    void Tick(std::chrono::steady_clock::time_point last) {
        const auto next = last + std::chrono::milliseconds(kPollIntervalMs);
        timer_.expires_at(next);
        timer_.async_wait([this, next](auto error) {
            // A wait that fails or is cancelled ends the polling for good.
            if (error) return;
            asio::async_write(port_, asio::buffer(PollCommand()), [](auto, std::size_t) {});
            Tick(next);
        });
    }

    ChildContext& context_;
    PacketSink sink_;
    asio::serial_port port_;
    asio::steady_timer timer_;
    char buffer_[4096];
};

}  // namespace

int RunAsio(ChildContext& context) {
    asio::io_context io;
    AsioAdapter adapter(context, io);
    if (!adapter.Open()) {
        SendToken(context, kTokenFailed);
        return 1;
    }
    adapter.Start();
    auto guard = asio::make_work_guard(io);  // keeps run() waiting after a hang-up
    // The post makes the ready report come from inside run(), after the first read, and the first
    // tick in poll mode, are queued.
    asio::post(io, [&] { ReportReady(context); });
    io.run();
    return 0;
}

}  // namespace peers
