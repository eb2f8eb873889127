#pragma once
// A serial line for the tests that run unchanged against both backends: the code under test
// opens PortName() like any port, and the test plays the other end with Write and Read.
//
// On POSIX the other end is the master of a pseudo-terminal. On Windows the harness (make
// test-windows) joins two pseudo-terminals with socat, links them as COM ports in the Wine
// prefix and names them in TALVO_TEST_PORT and TALVO_TEST_PEER; the other end is the second
// port, opened with the system's own calls.

#include <memory>
#include <string>
#include <string_view>

class TestLine {
  public:
    TestLine();
    ~TestLine();
    TestLine(const TestLine&) = delete;
    TestLine& operator=(const TestLine&) = delete;

    // False, with Why() telling, when the line could not be set up.
    bool Ok() const;
    const std::string& Why() const { return why_; }
    // The name the port under test opens.
    const std::string& PortName() const { return portName_; }
    // A port name that leads to no device.
    static std::string MissingPortName();

    void Write(std::string_view bytes);
    // Reads until `count` bytes came or the deadline passed.
    std::string Read(std::size_t count, int timeoutMs = 5000);
    // Drops what the other end has received so far.
    void Drain();

  private:
    class Peer;
    std::unique_ptr<Peer> peer_;
    std::string portName_;
    std::string why_;
};

// True when the test runs under Wine, whose serial ports on pseudo-terminals depart from
// Windows' documentation in places: a test that meets such a gap skips with the gap named.
bool UnderWine();
