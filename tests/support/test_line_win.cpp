/*
 * Makes the Windows test line: the port under test and its peer are named in TALVO_TEST_PORT and
 * TALVO_TEST_PEER, and the test drives the peer with Win32 calls. The constructor opens the peer,
 * sets 115200 baud, 8 data bits, no parity, one stop bit, binary mode and no flow control, then
 * purges both queues. Read polls how many bytes wait and asks only for that many. When set-up
 * fails, why_ says why, and the handle stays INVALID_HANDLE_VALUE for the other calls.
 */
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/win/windows_api.h"
#include "support/test_line.h"

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads as empty, which the constructor treats as missing.
    return value ? value : "";
}

}  // namespace

class TestLine::Peer {
  public:
    ~Peer() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    // The bytes waiting at this end.
    DWORD Waiting() {
        DWORD errors = 0;
        COMSTAT status{};
        // A failing ClearCommError reads as 0 waiting, so Read keeps polling until its deadline.
        return ClearCommError(handle, &errors, &status) ? status.cbInQue : 0;
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
};

TestLine::TestLine() : peer_(std::make_unique<Peer>()) {
    portName_ = Variable("TALVO_TEST_PORT");
    const std::string peer = Variable("TALVO_TEST_PEER");
    if (portName_.empty() || peer.empty()) {
        why_ = "TALVO_TEST_PORT and TALVO_TEST_PEER name no ports (make test-windows sets them)";
        return;
    }
    peer_->handle = CreateFileA(("\\\\.\\" + peer).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (peer_->handle == INVALID_HANDLE_VALUE) {
        why_ = "cannot open " + peer + " (error " + std::to_string(GetLastError()) + ")";
        return;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // Reading the state first keeps every field not set below as the driver had it.
    GetCommState(peer_->handle, &dcb);
    dcb.BaudRate = 115200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fOutX = dcb.fInX = FALSE;
    dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = FALSE;
    SetCommState(peer_->handle, &dcb);
    COMMTIMEOUTS timeouts{0, 0, 0, 0, 0};
    // All-zero timeouts mean ReadFile waits until every requested byte arrives, which is why Read
    // only asks for what is already waiting.
    SetCommTimeouts(peer_->handle, &timeouts);
    // Discards bytes left over from before the test.
    PurgeComm(peer_->handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
}

TestLine::~TestLine() = default;

bool TestLine::Ok() const {
    return why_.empty();
}

std::string TestLine::MissingPortName() {
    return "COM199";
}

void TestLine::Write(std::string_view bytes) {
    DWORD written = 0;
    WriteFile(peer_->handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string TestLine::Read(std::size_t count, int timeoutMs) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        // A read of no more than waits returns at once: ask what waits, and read that.
        const DWORD waiting = peer_->Waiting();
        if (waiting == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // With count 10 and 4 waiting, the chunk is 4 bytes, and the loop comes back for the other
        // 6.
        std::string chunk(std::min<std::size_t>(waiting, count - out.size()), '\0');
        DWORD read = 0;
        if (!ReadFile(peer_->handle, chunk.data(), static_cast<DWORD>(chunk.size()), &read,
                      nullptr))
            break;
        out.append(chunk.data(), read);
    }
    return out;
}

void TestLine::Drain() {
    // Discards the receive queue at once instead of reading it out.
    PurgeComm(peer_->handle, PURGE_RXCLEAR);
}

bool UnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    // Only Wine's ntdll exports wine_get_version.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
