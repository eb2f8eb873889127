#pragma once
// The side of an adapter process that every library shares: its arguments, the meter thread
// that reads the process's CPU time and context switches when the driver asks, the framer that
// cuts every library's bytes the same way, and the tokens it sends back.

#include <cstdint>
#include <string>

#include "serial/com_data_packet.h"
#include "shared_record.h"

namespace peers {

enum class Mode { Listen, Poll };

struct ChildContext {
    std::string library;
    Mode mode = Mode::Listen;
    std::string path;  // the device, opened by path like any serial device
    SharedRecord* shared = nullptr;
    int controlFd = -1;
    int answerFd = -1;
};

// Usage: <adapter> LIBRARY listen|poll DEVICE SHARED-FD CONTROL-FD ANSWER-FD
bool ParseChild(int argc, char** argv, ChildContext& context);

// Answers each byte on the control pipe ('0' or '1', the slot) with a usage reading.
void StartMeter(const ChildContext& context);

void SendToken(const ChildContext& context, std::uint32_t token);
void ReportReady(const ChildContext& context);
void ReportHangup(const ChildContext& context);

// The one '<'...'>' cutter all adapters feed: the station's packet framer.
class PacketSink {
  public:
    explicit PacketSink(const ChildContext& context);
    TComDataPacket& Framer() { return framer_; }
    void Feed(const char* bytes, std::size_t count);

  private:
    void Record(const std::string& text);

    const ChildContext& context_;
    TComDataPacket framer_;
};

}  // namespace peers
