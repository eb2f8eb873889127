/*
 * Makes the POSIX test line: the port under test opens the slave path of a pseudo-terminal pair,
 * and the test writes and reads the master through PtyPair. Ok holds exactly when why_ is empty.
 */
#include "support/pty_pair.h"
#include "support/test_line.h"

class TestLine::Peer {
  public:
    PtyPair pty;
};

TestLine::TestLine() : peer_(std::make_unique<Peer>()) {
    if (peer_->pty.Ok())
        portName_ = peer_->pty.Path();
    else
        why_ = "no pseudo-terminal";
}

TestLine::~TestLine() = default;

bool TestLine::Ok() const {
    return why_.empty();
}

std::string TestLine::MissingPortName() {
    return "/dev/talvo-no-such-port";
}

void TestLine::Write(std::string_view bytes) {
    peer_->pty.Write(bytes);
}

std::string TestLine::Read(std::size_t count, int timeoutMs) {
    return peer_->pty.Read(count, timeoutMs);
}

void TestLine::Drain() {
    // Reads up to 4096 bytes with a 1 ms deadline until a read returns nothing.
    while (!peer_->pty.Read(4096, 1).empty()) {
    }
}

bool UnderWine() {
    // The POSIX build never runs under Wine.
    return false;
}
